// World assembly: object names and parents, which objects get handles, colliders and ornaments, the seam
// sparks and their announcement, the tethers.
#include "GameHarness.h"
#include "TestLevels.h"

#include "engine/LineRenderer.h"
#include "engine/MeshRenderer.h"

#include <gtest/gtest.h>

#include <set>

namespace Qiluan::Gameplay::Testing {
namespace {

using Core::Int3;
using Core::NodeKind;

Engine::GameObject* Child(Engine::GameObject& parent, std::string_view name) {
    Engine::Transform* t = parent.GetTransform().Find(name);
    return t != nullptr ? &t->Owner() : nullptr;
}

TEST(WorldAssembly, EveryChapterBuildsItsNamedHierarchy) {
    GameHarness game;
    for (int chapter = 0; chapter < 6; ++chapter) {
        game.Controller->StartLevel(chapter, false);
        const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
        SCOPED_TRACE(level.Id);
        Engine::GameObject* root = game.Controller->WorldRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Name(), "World_" + level.Id);
        EXPECT_EQ(root->GetTransform().Parent(), nullptr);
        for (const auto& mech : level.Mechanisms) {
            MechanismView* view = game.Controller->FindMechanismView(mech.Id);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->Owner().Name(), "Mech_" + std::to_string(mech.Id) + "_" + mech.Name);
            Engine::GameObject* handle = Child(view->Owner(), "Handle_" + std::to_string(mech.Id));
            EXPECT_EQ(handle != nullptr, mech.PlayerControllable)
                << "only controllable mechanisms get a handle";
            if (handle != nullptr) {
                EXPECT_NE(handle->GetComponent<MechanismHandleTrigger>(), nullptr);
                EXPECT_NE(handle->GetComponent<Engine::Collider>(), nullptr);
            }
        }
        for (const auto& node : level.Nodes) {
            NodeView* view = game.Controller->FindNodeView(node.Id);
            ASSERT_NE(view, nullptr);
            Engine::GameObject& obj = view->Owner();
            EXPECT_EQ(obj.Name(), "Node_" + std::to_string(node.Id) + "_" +
                                      std::string(Core::PuzzleGraphEngine::NodeKindName(node.Kind)));
            EXPECT_EQ(obj.GetComponent<Engine::BoxCollider>() != nullptr, node.Kind != NodeKind::Decorative);
            const bool substructure = node.PillarDepth > 0 && node.LocalNormal == Int3::Up &&
                                      node.VisualStyle != Core::TileVisualStyle::JadeBridge;
            EXPECT_EQ(Child(obj, "Substructure") != nullptr, substructure) << node.Id;
            EXPECT_EQ(Child(obj, "TangRoof") != nullptr, node.HasRoof && node.Kind != NodeKind::Goal)
                << node.Id;
            EXPECT_EQ(Child(obj, "Lantern") != nullptr,
                      node.HasLantern && node.Kind != NodeKind::Goal && node.Kind != NodeKind::Portal);
            EXPECT_EQ(Child(obj, "GoldenLotusCrown") != nullptr, node.Kind == NodeKind::Goal);
            EXPECT_EQ(Child(obj, "MoonGate") != nullptr, node.Kind == NodeKind::Portal);
            // Every tile sits where the rules put it.
            const glm::vec3 expected = Engine::ToVec3(Core::TangPaletteUtil::ToScene(
                Core::PuzzleGraphEngine::GetWorldPos(level, game.Controller->CurrentState(), node)));
            EXPECT_NEAR(glm::distance(obj.GetTransform().Position(), expected), 0.0f, 1e-4f) << node.Id;
            const glm::vec3 up = obj.GetTransform().Up();
            const glm::vec3 normal = Engine::ToVec3(Core::TangPaletteUtil::ToScene(
                Core::PuzzleGraphEngine::GetWorldNormal(level, game.Controller->CurrentState(), node)));
            EXPECT_NEAR(glm::distance(up, normal), 0.0f, 1e-4f) << node.Id;
        }
        Engine::GameObject* hero = Child(*root, "Protagonist_YunShang");
        ASSERT_NE(hero, nullptr);
        Engine::GameObject* visual = Child(*hero, "Visual");
        ASSERT_NE(visual, nullptr);
        EXPECT_NE(Child(*visual, "CelestialHalo"), nullptr);
        EXPECT_NE(Child(*visual, "CelestialRibbons"), nullptr);
        size_t couplings = 0;
        for (const auto& mech : level.Mechanisms) {
            couplings += mech.Couplings.size();
        }
        EXPECT_EQ(game.Controller->Tethers().size(), couplings);
        EXPECT_GT(game.Controller->WorldMeshCount(), level.Nodes.size());
    }
}

TEST(WorldAssembly, ArchitectureMaterialCarriesThePaletteAndRenderersShareIt) {
    GameHarness game;
    game.Controller->StartLevel(1, false);
    const auto& mat = game.Controller->ArchitectureMaterial();
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->GetColor("_TopColor"), Engine::Color(1.0f, 0.97f, 0.92f, 1.0f));
    EXPECT_FLOAT_EQ(mat->GetFloat("_FogBottomY"), -7.8f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_FogTopY"), 0.5f);
    const auto gold =
        Core::TangPaletteUtil::ParseHex(game.Controller->CurrentLevel()->Palette.GoldTrimHex, {});
    EXPECT_EQ(mat->GetColor("_GoldLineColor"), Engine::ToColor(gold));
    for (Engine::GameObject* obj : game.Eng.GetScene().Objects()) {
        auto* r = obj->GetComponent<Engine::MeshRenderer>();
        if (r != nullptr && !obj->IsDestroyPending() && obj->Name().rfind("Node_", 0) == 0) {
            ASSERT_EQ(r->GetMaterial().get(), mat.get()) << obj->Name();
        }
    }
}

TEST(WorldAssembly, SeamsGetOneSparkEachAndOnlyNewSeamsAreAnnounced) {
    GameHarness game;
    game.Controller->StartLevel(0, false);
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    auto countSeams = [&] {
        std::set<std::pair<int, int>> pairs;
        const auto adjacency =
            Core::PuzzleGraphEngine::BuildAdjacency(level, game.Controller->CurrentState());
        for (const auto& entry : adjacency.Entries()) {
            for (const auto& e : entry.Edges) {
                if (e.Kind == Core::EdgeKind::OpticalIllusion) {
                    pairs.insert({std::min(e.FromId, e.ToId), std::max(e.FromId, e.ToId)});
                }
            }
        }
        return pairs.size();
    };
    EXPECT_EQ(game.Controller->OpticalMarkerCount(), countSeams());
    // Light the first seal (it unlocks the wheel), then turn the wheel until a new seam appears.
    game.Controller->ExecuteWalkToNode(2);
    ASSERT_TRUE(game.WaitWhileBusy());
    const size_t before = countSeams();
    bool opened = false;
    for (int i = 0; i < 4 && !opened; ++i) {
        const int sounds = game.Audio.Count("optical");
        ASSERT_TRUE(game.Controller->ExecuteMechanismStep(0, 1));
        ASSERT_TRUE(game.WaitWhileBusy());
        const size_t now = countSeams();
        EXPECT_EQ(game.Controller->OpticalMarkerCount(), now);
        EXPECT_EQ(game.Controller->LastOpticalEdgeCount(), static_cast<int>(now));
        EXPECT_EQ(game.Audio.Count("optical") - sounds, now > before ? 1 : 0);
        opened = now > before;
    }
    EXPECT_TRUE(opened);
    game.Frame();
    int sparks = 0;
    for (Engine::GameObject* obj : game.Eng.GetScene().Objects()) {
        sparks += obj->Name() == "OpticalSeamSpark" && !obj->IsDestroyPending() ? 1 : 0;
    }
    EXPECT_EQ(sparks, static_cast<int>(game.Controller->OpticalMarkerCount())) << "old sparks are removed";
}

TEST(WorldAssembly, TethersFollowTheirToggleConditionAndBendBelowTheMechanisms) {
    GameHarness game;
    int shown = 0;
    int hidden = 0;
    for (int chapter = 1; chapter < 6; ++chapter) {
        game.Controller->StartLevel(chapter, false);
        game.Frame();
        const auto state = game.Controller->CurrentState();
        const Engine::Color expectedColor = state.GetToggle(0) ? Engine::Color(1.0f, 0.72f, 0.30f, 0.55f)
                                                               : Engine::Color(0.32f, 0.92f, 0.76f, 0.5f);
        for (const auto& tether : game.Controller->Tethers()) {
            Engine::LineRenderer* line = tether.Line.Get();
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->Owner().Name(), "Tether_" + std::to_string(tether.MechanismId) + "_to_" +
                                                std::to_string(tether.TargetMechanismId));
            const bool active = tether.ActiveWhenToggleBit < 0 ||
                                state.GetToggle(tether.ActiveWhenToggleBit) == tether.ActiveToggleValue;
            EXPECT_EQ(line->Enabled(), active);
            EXPECT_EQ(line->PositionCount(), 12u);
            EXPECT_FLOAT_EQ(line->StartWidth, 0.045f);
            if (!active) {
                ++hidden;
                continue;
            }
            ++shown;
            EXPECT_EQ(line->StartColor, expectedColor);
            const glm::vec3 a =
                game.Controller->FindMechanismView(tether.MechanismId)->GetTransform().Position();
            const glm::vec3 b =
                game.Controller->FindMechanismView(tether.TargetMechanismId)->GetTransform().Position();
            EXPECT_NEAR(glm::distance(line->GetPosition(0), a - glm::vec3(0, 0.45f, 0)), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::distance(line->GetPosition(11), b - glm::vec3(0, 0.45f, 0)), 0.0f, 1e-4f);
            // The quadratic curve sags below the chord: its middle lies 0.425 under the chord's midpoint.
            const glm::vec3 mid = (line->GetPosition(5) + line->GetPosition(6)) * 0.5f;
            EXPECT_LT(mid.y, (a.y + b.y) * 0.5f - 0.45f - 0.3f);
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0) << "some chapter starts with an inactive coupling";
}

TEST(WorldAssembly, ClearingTheWorldRemovesItsObjectsAtTheEndOfTheFrame) {
    GameHarness game;
    game.Controller->StartLevel(2, false);
    game.Frame();
    const size_t withWorld = game.Eng.GetScene().ObjectCount();
    game.Controller->ClearWorld();
    EXPECT_EQ(game.Controller->WorldRoot(), nullptr);
    EXPECT_EQ(game.Controller->Protagonist(), nullptr);
    EXPECT_EQ(game.Controller->WorldMeshCount(), 0u);
    EXPECT_FALSE(game.Controller->ArchitectureMaterial());
    game.Frame();
    EXPECT_LT(game.Eng.GetScene().ObjectCount(), withWorld / 4);
    EXPECT_EQ(game.Eng.GetScene().Find("Protagonist_YunShang"), nullptr);
}

} // namespace
} // namespace Qiluan::Gameplay::Testing

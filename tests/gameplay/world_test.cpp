// World assembly: object names and parents, which objects get handles, colliders and ornaments, the seam
// sparks and their announcement, the tethers.
#include "GameHarness.h"
#include "TestLevels.h"
#include "visuals/CoreToScene.h"

#include "engine/LineRenderer.h"
#include "engine/MeshRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace Qiluan::Gameplay::Testing {
namespace {

using Core::Int3;
using Core::NodeKind;

// Gives null when no such child is found, so a test can compare presence with a condition in one
// expectation instead of looking the child up twice.
Engine::GameObject* Child(Engine::GameObject& parent, std::string_view name) {
    Engine::Transform* t = parent.GetTransform().Find(name);
    return t != nullptr ? &t->Owner() : nullptr;
}

// What the world holds, or nothing once it is gone.
size_t WorldMeshCount(const GameHarness& game) {
    const ChapterWorld* world = game.Controller->World();
    return world != nullptr ? world->MeshCount() : 0;
}

std::shared_ptr<Engine::Material> ArchitectureMaterial(const GameHarness& game) {
    const ChapterWorld* world = game.Controller->World();
    return world != nullptr ? world->ArchitectureMaterial() : nullptr;
}

std::shared_ptr<Engine::Material> WorkingPartsMaterial(const GameHarness& game) {
    const ChapterWorld* world = game.Controller->World();
    return world != nullptr ? world->WorkingPartsMaterial() : nullptr;
}

// Climbs the parent chain and compares addresses, so a world of the same name does not count. The
// climb starts at the parent, which means a transform is not below itself, and one without a
// parent gives false at once.
bool IsBelow(const Engine::Transform& t, const Engine::Transform& ancestor) {
    for (const Engine::Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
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
            const glm::vec3 expected = Visuals::ToVec3(Core::ToScene(
                Core::PuzzleGraphEngine::GetWorldPos(level, game.Controller->CurrentState(), node)));
            EXPECT_NEAR(glm::distance(obj.GetTransform().Position(), expected), 0.0f, 1e-4f) << node.Id;
            const glm::vec3 up = obj.GetTransform().Up();
            const glm::vec3 normal = Visuals::ToVec3(Core::ToScene(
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
        EXPECT_EQ(game.Controller->World()->Tethers().size(), couplings);
        EXPECT_GT(WorldMeshCount(game), level.Nodes.size());
    }
}

TEST(WorldAssembly, ArchitectureMaterialCarriesThePaletteAndRenderersShareIt) {
    GameHarness game;
    game.Controller->StartLevel(1, false);
    const auto& mat = ArchitectureMaterial(game);
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->GetColor("_TopColor"), Engine::Color(1.0f, 0.97f, 0.92f, 1.0f));
    EXPECT_FLOAT_EQ(mat->GetFloat("_FogBottomY"), -7.8f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_FogTopY"), 0.5f);
    const auto gold =
        Core::TangPaletteUtil::ParseHex(game.Controller->CurrentLevel()->Palette.GoldTrimHex, {});
    EXPECT_EQ(mat->GetColor("_GoldLineColor"), Visuals::ToColor(gold));
    // The working parts draw with a copy that differs only in how deep the mist may tint them, so a
    // mechanism or 云裳 low in the haze never reads as backdrop.
    const auto& working = WorkingPartsMaterial(game);
    ASSERT_TRUE(working);
    ASSERT_NE(working.get(), mat.get());
    EXPECT_EQ(working->GetColor("_TopColor"), mat->GetColor("_TopColor"));
    EXPECT_EQ(working->GetColor("_FogColor"), mat->GetColor("_FogColor"));
    EXPECT_FLOAT_EQ(working->GetFloat("_FogTopY"), 0.5f);
    EXPECT_LT(working->GetFloat("_FogAmount", -1.0f), 0.5f);
    EXPECT_GT(working->GetFloat("_FogAmount", -1.0f), 0.0f);
    int riding = 0;
    for (Engine::GameObject* obj : game.Eng.GetScene().Objects()) {
        auto* r = obj->GetComponent<Engine::MeshRenderer>();
        if (r != nullptr && !obj->IsDestroyPending() && obj->Name().rfind("Node_", 0) == 0) {
            const NodeView* view = obj->GetComponent<NodeView>();
            ASSERT_NE(view, nullptr) << obj->Name();
            const bool rides = view->Def.MechanismId >= 0;
            riding += rides ? 1 : 0;
            ASSERT_EQ(r->GetMaterial().get(), rides ? working.get() : mat.get()) << obj->Name();
        }
        if (r != nullptr && !obj->IsDestroyPending() && obj->Name().rfind("Handle_", 0) == 0) {
            ASSERT_EQ(r->GetMaterial().get(), working.get()) << obj->Name();
        }
    }
    EXPECT_GT(riding, 0);
}

TEST(WorldAssembly, FaceColoursDeriveFromThePaletteAndTethersUseTheSpriteShader) {
    GameHarness game;
    for (int chapter = 0; chapter < 6; ++chapter) {
        game.Controller->StartLevel(chapter, false);
        const Core::PaletteDef& pal = game.Controller->CurrentLevel()->Palette;
        SCOPED_TRACE(game.Controller->CurrentLevel()->Id);
        auto hex = [](const std::string& h, Core::Rgba fallback) {
            return Visuals::ToColor(Core::TangPaletteUtil::ParseHex(h, fallback));
        };
        const auto& mat = *ArchitectureMaterial(game);
        const Engine::Color shadow = hex(pal.ShadowWallHex, {0.32f, 0.24f, 0.40f, 1.0f});
        const Engine::Color right =
            (shadow * 0.62f + Engine::Color(0.48f, 0.42f, 0.60f, 1.0f) * 0.38f) * 1.25f;
        const std::pair<const char*, Engine::Color> colours[] = {
            {"_LeftColor", {0.95f, 0.79f, 0.70f, 1.0f}},
            {"_RightColor", right},
            {"_BottomColor", {0.18f, 0.14f, 0.26f, 1.0f}},
            {"_GradientTint", hex(pal.SkyTopHex, {0.16f, 0.16f, 0.30f, 1.0f}) * 1.35f},
            {"_FogColor", hex(pal.FogHex, {0.80f, 0.52f, 0.44f, 1.0f})},
        };
        for (const auto& [name, expected] : colours) {
            EXPECT_NEAR(glm::distance(mat.GetColor(name, Engine::Color(-9.0f)), expected), 0.0f, 1e-5f)
                << name;
        }
        EXPECT_EQ(mat.GetShader()->Name(), "Qiluan/TangArchitecture");
        const auto sprite = game.Eng.Shaders().Find(Engine::ShaderRegistry::DefaultSprite);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(game.Controller->World()->TetherMaterial()->GetShader(), sprite);
        for (const auto& tether : game.Controller->World()->Tethers()) {
            EXPECT_EQ(tether.Line->GetMaterial(), game.Controller->World()->TetherMaterial());
        }
    }
}

TEST(WorldAssembly, OrnamentsSparksAndTheProtagonistGlowAsBuilt) {
    struct Glow {
        const char* Name;
        std::optional<glm::vec3> LocalPos;
        Engine::Color Colour;
        float Strength;
        std::optional<float> Pulse; // absent: steady, not fixed by the design
    };
    const Glow table[] = {
        {"Lantern", glm::vec3(0.36f, 0.5f, 0.36f), {1.0f, 0.68f, 0.28f, 1.0f}, 0.55f, 1.8f},
        {"MoonGate", glm::vec3(0.0f), {0.28f, 0.85f, 0.78f, 1.0f}, 0.42f, 2.2f},
        {"Visual", std::nullopt, {1.0f, 0.92f, 0.76f, 1.0f}, 0.16f, std::nullopt},
        {"CelestialHalo", glm::vec3(0.0f, 1.02f, -0.14f), {1.0f, 0.85f, 0.4f, 1.0f}, 0.88f, 1.8f},
        {"CelestialRibbons", glm::vec3(0.0f), {0.45f, 0.96f, 0.84f, 1.0f}, 0.36f, std::nullopt},
        {"OpticalSeamSpark", std::nullopt, {1.0f, 0.88f, 0.45f, 1.0f}, 1.6f, 4.5f},
    };
    std::map<std::string, int> seen;
    GameHarness game;
    for (int chapter = 0; chapter < 6; ++chapter) {
        game.Controller->StartLevel(chapter, false);
        Engine::GameObject* root = game.Controller->WorldRoot();
        for (Engine::GameObject* obj : game.Eng.GetScene().Objects()) {
            if (obj->IsDestroyPending() || !IsBelow(obj->GetTransform(), root->GetTransform())) {
                continue;
            }
            for (const Glow& g : table) {
                if (obj->Name() != g.Name) {
                    continue;
                }
                SCOPED_TRACE(std::string(g.Name) + " in chapter " + std::to_string(chapter));
                ++seen[g.Name];
                auto* r = obj->GetComponent<Engine::MeshRenderer>();
                ASSERT_NE(r, nullptr);
                const bool herself = g.Name == std::string("Visual") ||
                                     g.Name == std::string("CelestialHalo") ||
                                     g.Name == std::string("CelestialRibbons");
                if (herself) {
                    EXPECT_EQ(r->GetMaterial(), WorkingPartsMaterial(game));
                } else {
                    // An ornament takes the material of the tile it stands on.
                    EXPECT_TRUE(r->GetMaterial() == ArchitectureMaterial(game) ||
                                r->GetMaterial() == WorkingPartsMaterial(game));
                }
                const auto& block = r->GetPropertyBlock();
                EXPECT_EQ(block.GetColor("_EmissionColor"), g.Colour);
                EXPECT_FLOAT_EQ(block.GetFloat("_EmissionStrength", -1.0f), g.Strength);
                if (g.Pulse) {
                    EXPECT_FLOAT_EQ(block.GetFloat("_PulseSpeed", -1.0f), *g.Pulse);
                }
                if (g.LocalPos) {
                    EXPECT_EQ(obj->GetTransform().LocalPosition(), *g.LocalPos);
                }
                if (std::string_view(g.Name) == "OpticalSeamSpark") {
                    EXPECT_EQ(obj->GetTransform().Parent(), &root->GetTransform());
                    EXPECT_EQ(obj->GetTransform().LocalScale(), glm::vec3(0.18f, 0.06f, 0.18f));
                    EXPECT_EQ(obj->GetComponent<Engine::Collider>(), nullptr) << "sparks are never picked";
                }
            }
        }
    }
    for (const Glow& g : table) {
        EXPECT_GT(seen[g.Name], 0) << g.Name << " appears in no chapter";
    }
}

TEST(WorldAssembly, HandlesCarryTheirColliderAndLieInThePlaneOfTheirWheel) {
    GameHarness game;
    std::set<std::pair<Core::MechanismKind, Core::AxisKind>> kinds;
    for (int chapter = 0; chapter < 6; ++chapter) {
        game.Controller->StartLevel(chapter, false);
        for (const auto& mech : game.Controller->CurrentLevel()->Mechanisms) {
            if (!mech.PlayerControllable) {
                continue;
            }
            SCOPED_TRACE(mech.Name);
            MechanismView* view = game.Controller->FindMechanismView(mech.Id);
            Engine::GameObject* handle = Child(view->Owner(), "Handle_" + std::to_string(mech.Id));
            ASSERT_NE(handle, nullptr);
            kinds.insert({mech.Kind, mech.Axis});
            Engine::Transform& t = handle->GetTransform();
            EXPECT_EQ(t.LocalPosition(), Visuals::ToVec3(Core::ToScene(mech.HandleLocalOffset)));
            EXPECT_EQ(view->HandleTransform, &t);
            EXPECT_EQ(view->HandleRenderer.Get(),
                      static_cast<Engine::Renderer*>(handle->GetComponent<Engine::MeshRenderer>()));
            auto* trigger = handle->GetComponent<MechanismHandleTrigger>();
            ASSERT_NE(trigger, nullptr);
            EXPECT_EQ(trigger->MechanismId, mech.Id);
            EXPECT_EQ(trigger->Owner.Get(), view);
            // What the player grabs shows through a roof in front of it.
            ASSERT_NE(view->HandleRenderer.Get(), nullptr);
            EXPECT_TRUE(view->HandleRenderer->SeeThrough);
            // A wheel's flat side faces along its axis; a slider knob is not turned.
            glm::vec3 expectedUp(0, 1, 0);
            if (mech.Kind == Core::MechanismKind::Rotate) {
                ASSERT_NE(handle->GetComponent<Engine::BoxCollider>(), nullptr);
                EXPECT_EQ(handle->GetComponent<Engine::BoxCollider>()->Size, glm::vec3(1.96f, 0.36f, 1.96f));
                expectedUp = mech.Axis == Core::AxisKind::Z   ? glm::vec3(0, 0, 1)
                             : mech.Axis == Core::AxisKind::X ? glm::vec3(-1, 0, 0)
                                                              : glm::vec3(0, 1, 0);
            } else {
                ASSERT_NE(handle->GetComponent<Engine::SphereCollider>(), nullptr);
                // The knob's own size is firm; the rest of the sphere is a thumb's margin.
                EXPECT_FLOAT_EQ(handle->GetComponent<Engine::SphereCollider>()->Radius, 0.95f);
                EXPECT_FLOAT_EQ(trigger->FirmRadius, 0.56f);
            }
            EXPECT_NEAR(glm::distance(t.LocalRotation() * glm::vec3(0, 1, 0), expectedUp), 0.0f, 1e-5f);
        }
    }
    EXPECT_GE(kinds.size(), 3u) << "the chapters exercise sliders and wheels on several axes";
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
    EXPECT_EQ(game.Controller->World()->OpticalMarkerCount(), countSeams());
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
        EXPECT_EQ(game.Controller->World()->OpticalMarkerCount(), now);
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
    EXPECT_EQ(sparks, static_cast<int>(game.Controller->World()->OpticalMarkerCount()))
        << "old sparks are removed";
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
        for (const auto& tether : game.Controller->World()->Tethers()) {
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
    // Everything below the world root goes; the camera's sky, clouds, embers and set-pieces stay.
    const auto countBelow = [](const Engine::GameObject& o, const auto& self) -> size_t {
        size_t n = 1;
        for (const Engine::GameObject* child : o.GetTransform().Children()) {
            n += self(*child, self);
        }
        return n;
    };
    const size_t worldObjects = countBelow(*game.Controller->WorldRoot(), countBelow);
    ASSERT_GT(worldObjects, withWorld / 2);
    game.Controller->ClearWorld();
    EXPECT_EQ(game.Controller->WorldRoot(), nullptr);
    EXPECT_EQ(game.Controller->Protagonist(), nullptr);
    EXPECT_EQ(game.Controller->World(), nullptr);
    EXPECT_EQ(WorldMeshCount(game), 0u);
    EXPECT_FALSE(ArchitectureMaterial(game));
    game.Frame();
    EXPECT_EQ(game.Eng.GetScene().ObjectCount(), withWorld - worldObjects);
    EXPECT_EQ(game.Eng.GetScene().Find("Protagonist_YunShang"), nullptr);
}

} // namespace
} // namespace Qiluan::Gameplay::Testing

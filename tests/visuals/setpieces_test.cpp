#include "visuals/TangAtmosphereRig.h"
#include "visuals/TangInteractiveVfx.h"

#include "tests/support/TempDir.h"

#include "core/TangLevelCatalog.h"
#include "core/TangPaletteUtil.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qiluan;
using Engine::Color;
using Visuals::TangAtmosphereRig;

void ExpectVecNear(glm::vec3 a, glm::vec3 e, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, e.x, tol);
    EXPECT_NEAR(a.y, e.y, tol);
    EXPECT_NEAR(a.z, e.z, tol);
}

void ExpectColorNear(Color a, Color e, float tol = 1e-3f) {
    EXPECT_NEAR(a.r, e.r, tol);
    EXPECT_NEAR(a.g, e.g, tol);
    EXPECT_NEAR(a.b, e.b, tol);
    EXPECT_NEAR(a.a, e.a, tol);
}

Core::LevelDefinition ThemedLevel(Core::ArchTheme theme, std::string gold = "#F2C666",
                                  std::string jade = "#54ECC0") {
    Core::LevelDefinition level;
    level.Id = "themed";
    level.ArchitectureTheme = theme;
    level.Palette.Id = "P";
    level.Palette.GoldTrimHex = std::move(gold);
    level.Palette.JadeAccentHex = std::move(jade);
    Core::NodeDef n;
    n.Id = 0;
    level.Nodes.push_back(n);
    return level;
}

class SetPieceTest : public ::testing::Test {
protected:
    void Build(std::vector<std::filesystem::path> roots = {}) {
        Engine::EngineConfig config;
        config.ResourceRoots = std::move(roots);
        config.LogThreshold = Engine::LogLevel::Silent;
        engine = std::make_unique<Engine::Engine>(config);
        Scene().SetScreenSize({1080, 1920});
        cam = &Scene().CreateObject("Main Camera").AddComponent<Engine::Camera>();
        Scene().SetMainCamera(cam);
        rig = &Scene().CreateObject("TangGameController").AddComponent<TangAtmosphereRig>();
        rig->Initialize(cam);
    }
    void SetUp() override { Build(); }
    Engine::Scene& Scene() { return engine->GetScene(); }
    int Count(std::string_view name) {
        int n = 0;
        for (Engine::GameObject* o : Scene().Objects()) {
            n += o->Name() == name && !o->IsDestroyPending() ? 1 : 0;
        }
        return n;
    }
    std::unique_ptr<Engine::Engine> engine;
    Engine::Camera* cam = nullptr;
    TangAtmosphereRig* rig = nullptr;
};

TEST_F(SetPieceTest, EmbersDriftUnderTheCamera) {
    Engine::ParticleSystem* ps = rig->EmberParticles();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->Owner().Name(), "TwilightGoldenEmbers");
    EXPECT_EQ(ps->GetTransform().Parent(), &cam->GetTransform());
    ExpectVecNear(ps->GetTransform().LocalPosition(), {0, -6, 22});
    EXPECT_EQ(ps->Main.MaxParticles, 75);
    EXPECT_EQ(ps->Main.Space, Engine::SimulationSpace::Local);
    EXPECT_FLOAT_EQ(ps->Emission.RateOverTime, 8.0f);
    EXPECT_EQ(ps->Shape.Shape, Engine::EmitterShape::Box);
    ASSERT_NE(rig->EmberMaterial(), nullptr);
    EXPECT_EQ(ps->GetMaterial(), rig->EmberMaterial());
    ExpectColorNear(rig->EmberMaterial()->GetColor("_Color"), {1, 0.9f, 0.62f, 0.85f});
    EXPECT_EQ(rig->EmberMaterial()->GetTexture("_MainTex"), rig->SoftCircleTexture());
}

TEST_F(SetPieceTest, EmberStartColoursFollowPaletteAndTheme) {
    struct Case {
        Core::ArchTheme Theme;
        const char* Gold;
        Color A, B;
    };
    const Case cases[] = {
        {Core::ArchTheme::DunhuangLotusArch, "#FF0000", {1, 0, 0, 1}, {1, 0.76f, 0.8f, 0.9f}},
        {Core::ArchTheme::GuanghanWhiteJade, "#00FF00", {0, 1, 0, 1}, {0.98f, 0.92f, 0.62f, 0.9f}},
        {Core::ArchTheme::HangingTemplePenglai, "broken", {1, 0.84f, 0.45f, 1}, {1, 0.94f, 0.78f, 0.88f}},
        {Core::ArchTheme::DamingSumeruImperial, "", {1, 0.84f, 0.45f, 1}, {1, 0.94f, 0.78f, 0.88f}},
    };
    for (const Case& c : cases) {
        rig->ApplyLevelAtmosphere(ThemedLevel(c.Theme, c.Gold));
        const Engine::MinMaxColor start = rig->EmberParticles()->Main.StartColor;
        EXPECT_TRUE(start.RandomBetween);
        ExpectColorNear(start.A, c.A);
        ExpectColorNear(start.B, c.B);
    }
}

TEST_F(SetPieceTest, LanternsAndRingsByTheme) {
    struct Case {
        Core::ArchTheme Theme;
        float Radius;
    };
    const Case cases[] = {{Core::ArchTheme::HangingTemplePenglai, 0.0f},
                          {Core::ArchTheme::DunhuangLotusArch, 0.0f},
                          {Core::ArchTheme::GuanghanWhiteJade, 0.0f},
                          {Core::ArchTheme::YingxianStarBronze, 3.6f},
                          {Core::ArchTheme::DamingSumeruImperial, 4.2f}};
    const Color gold{0xF2 / 255.0f, 0xC6 / 255.0f, 0x66 / 255.0f, 1};
    const Color jade{0x54 / 255.0f, 0xEC / 255.0f, 0xC0 / 255.0f, 1};
    for (const Case& c : cases) {
        rig->ApplyLevelAtmosphere(ThemedLevel(c.Theme));
        Scene().FlushDestroyed();
        EXPECT_EQ(rig->SkyLanterns().size(), 6u);
        EXPECT_EQ(Count("TangSkyLantern"), 6);
        EXPECT_EQ(Count("Mythic3DElements"), 1);
        ASSERT_NE(rig->MythicFxRoot(), nullptr);
        EXPECT_EQ(rig->MythicFxRoot()->GetTransform().Parent(), &cam->GetTransform());
        Engine::GameObject* ring = rig->CelestialHaloRing();
        if (c.Radius == 0.0f) {
            EXPECT_EQ(ring, nullptr);
            EXPECT_EQ(Count("CelestialArmillaryHalo"), 0);
            EXPECT_EQ(rig->MythicMaterialCount(), 12u);
            continue;
        }
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(Count("CelestialArmillaryHalo"), 1);
        EXPECT_EQ(rig->MythicMaterialCount(), 13u);
        auto* line = ring->GetComponent<Engine::LineRenderer>();
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->UseWorldSpace);
        EXPECT_TRUE(line->Loop);
        EXPECT_EQ(line->PositionCount(), 48u);
        ExpectVecNear(line->GetPosition(0), {c.Radius, 0, 0});
        ExpectVecNear(line->GetPosition(12), {0, c.Radius, 0});
        ExpectVecNear(ring->GetTransform().LocalPosition(), {0, 5.2f, 66});
        const Color expected =
            c.Theme == Core::ArchTheme::YingxianStarBronze ? glm::mix(gold, jade, 0.35f) : gold;
        ExpectColorNear(line->StartColor, {expected.r, expected.g, expected.b, 0.34f});
    }
}

TEST_F(SetPieceTest, LanternLayoutAndMotion) {
    rig->ApplyLevelAtmosphere(ThemedLevel(Core::ArchTheme::HangingTemplePenglai));
    const auto& lanterns = rig->SkyLanterns();
    ASSERT_EQ(lanterns.size(), 6u);
    const auto pos = [&](size_t i) {
        return Scene().Get(lanterns[i].Object)->GetTransform().LocalPosition();
    };
    ExpectVecNear(pos(0), {-5.275f, -6.5f, 48});
    ExpectVecNear(pos(5), {5.275f, 4.0f, 56});
    Engine::GameObject* body =
        Scene().Get(lanterns[1].Object)->GetTransform().Find("LanternBody")
            ? &Scene().Get(lanterns[1].Object)->GetTransform().Find("LanternBody")->Owner()
            : nullptr;
    ASSERT_NE(body, nullptr);
    ExpectColorNear(body->GetComponent<Engine::Renderer>()->GetMaterial()->GetColor("_Color"),
                    {1, 0.78f, 0.46f, 0.8f});

    // A lantern just under the top rises past it and restarts at the bottom on the same frame.
    Engine::GameObject* top = Scene().Get(lanterns[2].Object);
    top->GetTransform().SetLocalPosition({0, 10.49f, 52});
    Scene().GetTime().GameTime = 2.0;
    rig->Update(0.1f);
    EXPECT_FLOAT_EQ(top->GetTransform().LocalPosition().y, -9.5f);
    EXPECT_NEAR(top->GetTransform().LocalPosition().x, lanterns[2].BaseX + 0.35f * std::sin(1.4f * 2 + 1.4f),
                1e-4f);
    EXPECT_FLOAT_EQ(top->GetTransform().LocalPosition().z, 52.0f);
    // A lantern whose object is gone is skipped.
    Scene().Destroy(*Scene().Get(lanterns[0].Object));
    Scene().FlushDestroyed();
    rig->Update(0.1f);
}

TEST_F(SetPieceTest, RingTurnsSlowlyAboutItsForwardAxis) {
    rig->ApplyLevelAtmosphere(ThemedLevel(Core::ArchTheme::DamingSumeruImperial));
    Engine::GameObject* ring = rig->CelestialHaloRing();
    ASSERT_NE(ring, nullptr);
    for (int i = 0; i < 10; ++i) {
        rig->Update(1.0f);
    }
    const glm::vec3 x = ring->GetTransform().LocalRotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(std::atan2(x.y, x.x), glm::radians(45.0f), 1e-4f);
}

TEST_F(SetPieceTest, ASecondLevelReplacesTheFirstsSetPieces) {
    rig->ApplyLevelAtmosphere(ThemedLevel(Core::ArchTheme::DamingSumeruImperial));
    std::weak_ptr<Engine::Material> first = Scene()
                                                .Get(rig->SkyLanterns()[0].Object)
                                                ->GetTransform()
                                                .GetChild(0)
                                                ->Owner()
                                                .GetComponent<Engine::Renderer>()
                                                ->GetMaterial();
    const Engine::GameObjectHandle firstRoot = rig->MythicFxRoot()->Handle();
    rig->ApplyLevelAtmosphere(ThemedLevel(Core::ArchTheme::YingxianStarBronze));
    EXPECT_FALSE(Scene().Get(firstRoot)->ActiveSelf()) << "hidden at once, freed at the end of the frame";
    Scene().FlushDestroyed();
    EXPECT_EQ(Scene().Get(firstRoot), nullptr);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(Count("TangSkyLantern"), 6);
    EXPECT_EQ(Count("CelestialArmillaryHalo"), 1);
}

TEST_F(SetPieceTest, WithoutSpriteShaderEmbersExistButNeverDraw) {
    const TestSupport::TempDir empty("setpieces");
    Build({empty.Path()});
    ASSERT_NE(rig->EmberParticles(), nullptr);
    EXPECT_EQ(rig->EmberMaterial(), nullptr);
    EXPECT_EQ(rig->EmberParticles()->GetMaterial(), nullptr);
    rig->ApplyLevelAtmosphere(ThemedLevel(Core::ArchTheme::DamingSumeruImperial));
    EXPECT_EQ(rig->SkyLanterns().size(), 6u);
}

// Every chapter loaded twice, each with its world and effects, the way the controller does it: no scene
// object, texture or material outlives its chapter, and releasing the rig gives back the rest.
TEST_F(SetPieceTest, LoadingAllChaptersTwiceLeaksNothing) {
    const std::vector<Core::LevelDefinition> chapters = Core::TangLevelCatalog::CreateAllLevels();
    ASSERT_GE(chapters.size(), 6u);
    const Color gold{1, 0.8f, 0.4f, 1};
    const Color jade{0.3f, 0.9f, 0.7f, 1};
    std::unique_ptr<Visuals::TangInteractiveVfx> vfx;
    Engine::GameObject* world = nullptr;
    const auto clearWorld = [&] {
        if (world != nullptr) {
            Scene().Destroy(*world);
            vfx->DisposeAll();
            vfx.reset();
            world = nullptr;
        }
    };
    struct Live {
        size_t Objects;
        int64_t Textures, Materials;
    };
    std::vector<Live> afterLoad;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Core::LevelDefinition& level : chapters) {
            clearWorld();
            rig->ApplyLevelAtmosphere(level);
            world = &Scene().CreateObject("TangWorldRoot");
            Engine::GameObject& hero = Scene().CreateObject("YunShang", &world->GetTransform());
            vfx = std::make_unique<Visuals::TangInteractiveVfx>(world->GetTransform());
            vfx->AttachRibbonStarlightTrail(hero.GetTransform(), gold, jade);
            vfx->SetGuidanceBeacon(true, {0, 0, 0}, true, -1, gold, jade);
            vfx->SpawnVictoryLotusBloom({0, 0, 0}, gold, jade);
            for (int f = 0; f < 30; ++f) {
                Scene().RunUpdate(1.0f / 60.0f);
                vfx->TickBeacon(static_cast<float>(f) / 60.0f);
                Scene().FlushDestroyed();
            }
            afterLoad.push_back(
                {Scene().ObjectCount(), Engine::Texture::LiveCount(), Engine::Material::LiveCount()});
        }
    }
    const size_t n = chapters.size();
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(afterLoad[i].Objects, afterLoad[n + i].Objects) << "chapter " << i;
        EXPECT_EQ(afterLoad[i].Textures, afterLoad[n + i].Textures) << "chapter " << i;
        EXPECT_EQ(afterLoad[i].Materials, afterLoad[n + i].Materials) << "chapter " << i;
    }
    clearWorld();
    Scene().Destroy(*rig);
    Scene().FlushDestroyed();
    EXPECT_EQ(Scene().ObjectCount(), 2u) << "the camera and the controller's object remain";
    // The engine's own default material and primitive meshes may stay; nothing of ours does.
    engine.reset();
    EXPECT_EQ(Engine::Texture::LiveCount(), 0);
    EXPECT_EQ(Engine::Material::LiveCount(), 0);
}

} // namespace

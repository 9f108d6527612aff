#include "visuals/TangEffectPrimitives.h"
#include "visuals/TangInteractiveVfx.h"

#include "tests/support/TempDir.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Overlay.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderDevice.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qiluan;
using Engine::Color;
using Visuals::TangInteractiveVfx;

void ExpectColorNear(Color actual, Color expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.r, expected.r, tol);
    EXPECT_NEAR(actual.g, expected.g, tol);
    EXPECT_NEAR(actual.b, expected.b, tol);
    EXPECT_NEAR(actual.a, expected.a, tol);
}

const Color Gold{0.95f, 0.8f, 0.4f, 1.0f};
const Color Jade{0.3f, 0.9f, 0.75f, 1.0f};

// An engine without window, a main camera, a world root and the effects object on it.
class EffectsTest : public ::testing::Test {
protected:
    void Build(std::vector<std::filesystem::path> roots = {}) {
        Engine::EngineConfig config;
        config.ResourceRoots = std::move(roots);
        config.LogThreshold = Engine::LogLevel::Silent;
        engine = std::make_unique<Engine::Engine>(config);
        Engine::GameObject& camObject = Scene().CreateObject("Main Camera");
        cam = &camObject.AddComponent<Engine::Camera>();
        cam->GetTransform().SetEulerAngles({35.26439f, 45.0f, 0.0f});
        cam->GetTransform().SetPosition({-10.0f, 10.0f, -10.0f});
        Scene().SetMainCamera(cam);
        root = &Scene().CreateObject("WorldRoot");
        vfx = std::make_unique<TangInteractiveVfx>(root->GetTransform());
        vfx->SetSeed(7u);
    }
    void SetUp() override { Build(); }

    Engine::Scene& Scene() { return engine->GetScene(); }
    // One frame of the scene phases (updates, tasks, late updates, end-of-frame destruction).
    void Step(float dt) {
        Scene().GetTime().DeltaTime = dt;
        Scene().RunUpdate(dt);
        Scene().RunLateUpdate(dt);
        Scene().FlushDestroyed();
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (Engine::GameObject* o : engine->GetScene().Objects()) {
            n += (o->Name() == name && !o->IsDestroyPending()) ? 1 : 0;
        }
        return n;
    }
    std::vector<Engine::GameObject*> All(std::string_view name) const {
        std::vector<Engine::GameObject*> out;
        for (Engine::GameObject* o : engine->GetScene().Objects()) {
            if (o->Name() == name && !o->IsDestroyPending()) {
                out.push_back(o);
            }
        }
        return out;
    }
    static Color Tint(const Engine::GameObject& o) {
        return o.GetComponent<Engine::Renderer>()->GetPropertyBlock().GetColor("_Color", Color(-1.0f));
    }

    std::unique_ptr<Engine::Engine> engine;
    Engine::Camera* cam = nullptr;
    Engine::GameObject* root = nullptr;
    std::unique_ptr<TangInteractiveVfx> vfx;
};

// ---- Textures ----

TEST(EffectTextures, ShapesAreCarriedByAlphaOnly) {
    const auto glow = Visuals::SoftGlowPixels(64);
    const auto ring = Visuals::LotusRingPixels(128);
    ASSERT_EQ(glow.size(), 64u * 64u * 4u);
    ASSERT_EQ(ring.size(), 128u * 128u * 4u);
    for (size_t i = 0; i < ring.size(); i += 4) {
        ASSERT_EQ(ring[i], 255);
        ASSERT_EQ(ring[i + 1], 255);
        ASSERT_EQ(ring[i + 2], 255);
    }
    const auto alpha = [](const std::vector<uint8_t>& px, int size, int x, int y) {
        return px[(static_cast<size_t>(y) * size + x) * 4 + 3];
    };
    // Corners lie beyond the rim: fully transparent; the glow's centre is nearly opaque.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
        EXPECT_EQ(alpha(glow, 64, x, y), 0);
    }
    EXPECT_GT(alpha(glow, 64, 31, 31), 230);
    // Every ring pixel at r >= 1 is transparent; the band near r = 0.76 is bright; the centre is empty.
    const float c = 127.0f / 2.0f;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const float u = (x - c) / c;
            const float v = (y - c) / c;
            if (u * u + v * v >= 1.0f) {
                ASSERT_EQ(alpha(ring, 128, x, y), 0) << x << "," << y;
            }
        }
    }
    EXPECT_GT(alpha(ring, 128, static_cast<int>(c + 0.80f * c), 64), 150);
    EXPECT_LT(alpha(ring, 128, 64, 64), 5);

    const auto tex = Visuals::CreateLotusRingTexture(128);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 128);
    EXPECT_FALSE(tex->Options().Mipmaps);
    EXPECT_EQ(tex->Options().Wrap, Engine::TextureWrap::Clamp);
}

// ---- Primitives ----

TEST_F(EffectsTest, PiecesLastAtLeastTheirMinimumDuration) {
    struct Case {
        const char* Name;
        float Duration;
        float Expected;
    };
    // Durations below the minimum are raised to it; frames of 1/100 s.
    const Case cases[] = {
        {"LotusRippleRing", 0.05f, 0.1f}, {"SealLightPillar", 0.1f, 0.2f}, {"CelestialMote", 0.1f, 0.15f}};
    for (const Case& c : cases) {
        Engine::GameObject& o = Scene().CreateObject(c.Name, &root->GetTransform());
        auto& r = o.AddComponent<Engine::MeshRenderer>();
        if (std::string_view(c.Name) == "LotusRippleRing") {
            o.AddComponent<Visuals::LotusRingFx>().Init(&r, 0.2f, 1.0f, c.Duration, Gold, 40.0f);
        } else if (std::string_view(c.Name) == "SealLightPillar") {
            o.AddComponent<Visuals::LightPillarFx>().Init(&r, Gold, c.Duration, 1.5f);
        } else {
            o.AddComponent<Visuals::RisingMoteFx>().Init(&r, {0, 0, 0}, {0, 1, 0}, c.Duration, Gold, 0.1f);
        }
        const Engine::GameObjectHandle h = o.Handle();
        const int frames = static_cast<int>(std::lround(c.Expected / 0.01f));
        for (int i = 0; i < frames - 1; ++i) {
            Step(0.01f);
        }
        EXPECT_TRUE(Scene().IsAlive(h)) << c.Name;
        Step(0.0105f);
        EXPECT_FALSE(Scene().IsAlive(h)) << c.Name;
    }
}

TEST_F(EffectsTest, MoteEndsTinyButNeverZeroAndTransparent) {
    Engine::GameObject& o = Scene().CreateObject("CelestialMote", &root->GetTransform());
    auto& r = o.AddComponent<Engine::MeshRenderer>();
    auto& mote = o.AddComponent<Visuals::RisingMoteFx>();
    mote.Init(&r, {1, 0, 0}, {0.2f, 1.0f, 0.0f}, 0.5f, {1, 1, 1, 0.8f}, 0.12f);
    // Facing the camera from the first frame.
    const glm::quat q = o.GetTransform().Rotation();
    const glm::quat cq = cam->GetTransform().Rotation();
    EXPECT_NEAR(std::abs(glm::dot(q, cq)), 1.0f, 1e-5f);
    Scene().RunUpdate(0.25f); // half-way: largest
    EXPECT_NEAR(o.GetTransform().LocalScale().x, 0.12f, 1e-4f);
    Scene().RunUpdate(0.3f); // past the end, same object still in memory until the frame ends
    EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().x, 0.005f);
    EXPECT_FLOAT_EQ(Tint(o).a, 0.0f);
    EXPECT_NEAR(o.GetTransform().Position().y, 1.0f, 1e-5f);
    EXPECT_TRUE(o.IsDestroyPending());
}

TEST_F(EffectsTest, RingEasesOutEitherWayAndFades) {
    for (auto [from, to] : {std::pair{0.2f, 1.0f}, {1.0f, 0.2f}}) {
        Engine::GameObject& o = Scene().CreateObject("LotusRippleRing", &root->GetTransform());
        auto& r = o.AddComponent<Engine::MeshRenderer>();
        o.AddComponent<Visuals::LotusRingFx>().Init(&r, from, to, 1.0f, {1, 1, 1, 0.9f}, 90.0f);
        EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().x, from);
        Scene().RunUpdate(0.5f); // p = 0.5, e = 0.75
        EXPECT_NEAR(o.GetTransform().LocalScale().x, from + (to - from) * 0.75f, 1e-5f);
        EXPECT_NEAR(Tint(o).a, 0.5f * 0.8f * 0.9f, 1e-5f);
        // A quarter turn after 1 s at 90 °/s (two steps of 0.5 s).
        Scene().RunUpdate(0.5f);
        const glm::vec3 x = o.GetTransform().Rotation() * glm::vec3(1, 0, 0);
        EXPECT_NEAR(x.y, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(Tint(o).a, 0.0f);
        Scene().FlushDestroyed();
    }
}

TEST_F(EffectsTest, PillarAndRippleFollowTheirCurves) {
    Engine::GameObject& p = Scene().CreateObject("SealLightPillar", &root->GetTransform());
    p.GetTransform().SetPosition({0, 1, 0});
    auto& pr = p.AddComponent<Engine::MeshRenderer>();
    p.AddComponent<Visuals::LightPillarFx>().Init(&pr, {1, 0.5f, 0.2f, 1}, 1.0f, 2.0f);
    ExpectColorNear(Tint(p), {1, 0.5f, 0.2f, 0.55f});
    Scene().RunUpdate(0.5f); // p = 0.5, s = 0.5
    EXPECT_NEAR(p.GetTransform().LocalScale().x, 0.26f, 1e-5f);
    EXPECT_NEAR(p.GetTransform().LocalScale().y, 0.9f + 1.1f * 0.5f, 1e-5f);
    EXPECT_NEAR(p.GetTransform().Position().y, 1.0f + 0.425f, 1e-5f);
    EXPECT_NEAR(Tint(p).a, 0.5f * 0.58f, 1e-5f); // sin(min(1, 1.5) π/2) = 1

    Engine::GameObject& g = Scene().CreateObject("GoldenRipple", &root->GetTransform());
    auto& gr = g.AddComponent<Engine::MeshRenderer>();
    g.AddComponent<Visuals::RippleFadeOut>().Initialize(&gr, {1, 0.85f, 0.38f, 1});
    ExpectColorNear(Tint(g), {1, 0.85f, 0.38f, 1});
    Scene().RunUpdate(0.25f); // _t = 0.55
    EXPECT_NEAR(g.GetTransform().LocalScale().x, 0.25f + 1.1f * 0.55f, 1e-5f);
    EXPECT_NEAR(g.GetTransform().LocalScale().y, 0.012f, 1e-6f);
    EXPECT_NEAR(Tint(g).a, 0.45f, 1e-5f);
    Scene().RunUpdate(0.21f);
    EXPECT_TRUE(g.IsDestroyPending());
}

TEST_F(EffectsTest, PieceWithoutRendererStillAnimatesAndEnds) {
    Engine::GameObject& o = Scene().CreateObject("LotusRippleRing", &root->GetTransform());
    o.AddComponent<Visuals::LotusRingFx>().Init(nullptr, 0.2f, 1.0f, 0.2f, Gold, 10.0f);
    Scene().RunUpdate(0.1f);
    EXPECT_GT(o.GetTransform().LocalScale().x, 0.2f);
    Scene().RunUpdate(0.2f);
    EXPECT_TRUE(o.IsDestroyPending());
}

// ---- Composite effects ----

TEST_F(EffectsTest, CompositesSpawnTheirPiecesUnderTheWorldRoot) {
    struct Case {
        const char* Effect;
        int Rings, Pillars, Motes;
    };
    const Case cases[] = {
        {"footstep", 2, 0, 5}, {"crossing", 1, 0, 12}, {"resonance", 2, 0, 10}, {"seal", 2, 1, 10},
        {"altar", 2, 1, 16},   {"pulse", 1, 0, 6},     {"portal", 4, 2, 20},    {"victory", 4, 1, 40},
    };
    for (const Case& c : cases) {
        const std::string e = c.Effect;
        const glm::vec3 at{1, 2, 3};
        if (e == "footstep") {
            vfx->SpawnFootstepLotus(at, Jade, Gold);
        }
        if (e == "crossing") {
            vfx->SpawnOpticalCrossingBurst(at, Gold, Jade);
        }
        if (e == "resonance") {
            vfx->SpawnOpticalAlignResonance(at, Gold, Jade);
        }
        if (e == "seal") {
            vfx->SpawnSealLightPillar(at, Jade, false);
        }
        if (e == "altar") {
            vfx->SpawnSealLightPillar(at, Gold, true);
        }
        if (e == "pulse") {
            vfx->SpawnMechanismPulse(at, Jade, Gold);
        }
        if (e == "portal") {
            vfx->SpawnPortalVortex(at, {4, 2, 0}, Jade);
        }
        if (e == "victory") {
            vfx->SpawnVictoryLotusBloom(at, Gold, Jade);
        }
        EXPECT_EQ(Count("LotusRippleRing"), c.Rings) << e;
        EXPECT_EQ(Count("SealLightPillar"), c.Pillars) << e;
        EXPECT_EQ(Count("CelestialMote"), c.Motes) << e;
        for (Engine::GameObject* o : Scene().Objects()) {
            if (o != root && o != &cam->Owner() && !o->IsDestroyPending()) {
                ASSERT_EQ(o->GetTransform().Parent(), &root->GetTransform()) << e;
                // Every piece tints through its own override; the two shared materials stay white.
                ASSERT_TRUE(o->GetComponent<Engine::Renderer>()->HasPropertyBlock()) << e;
                const auto& m = o->GetComponent<Engine::Renderer>()->GetMaterial();
                ASSERT_TRUE(m == vfx->AdditiveMaterial() || m == vfx->AlphaMaterial()) << e;
            }
        }
        for (int i = 0; i < 400; ++i) {
            Step(0.01f);
        }
        EXPECT_EQ(Scene().ObjectCount(), 2u) << e << ": every piece removes itself";
    }
    ExpectColorNear(vfx->AdditiveMaterial()->GetColor("_Color"), Color(1.0f));
    ExpectColorNear(vfx->AlphaMaterial()->GetColor("_Color"), Color(1.0f));
}

TEST_F(EffectsTest, VictoryBloomRaisesAnAltarSizedGoldPillar) {
    vfx->SpawnVictoryLotusBloom({0, 0, 0}, Gold, Jade);
    const auto pillars = All("SealLightPillar");
    ASSERT_EQ(pillars.size(), 1u);
    EXPECT_NEAR(pillars[0]->GetTransform().Position().y, 1.85f, 1e-5f);
    ExpectColorNear(Tint(*pillars[0]), {Gold.r, Gold.g, Gold.b, 0.55f});
}

TEST_F(EffectsTest, MoteColoursRunFromFirstToSecondColour) {
    const Color a{1, 0, 0, 1};
    const Color b{0, 0, 1, 0.5f};
    vfx->SpawnRisingMotes({0, 0, 0}, 1, 0.3f, 1.0f, 0.5f, a, b);
    auto motes = All("CelestialMote");
    ASSERT_EQ(motes.size(), 1u);
    ExpectColorNear(Tint(*motes[0]), a);
    Scene().FlushDestroyed();
    for (Engine::GameObject* m : motes) {
        Scene().Destroy(*m);
    }
    Scene().FlushDestroyed();
    vfx->SpawnRisingMotes({0, 0, 0}, 2, 0.3f, 1.0f, 0.5f, a, b);
    motes = All("CelestialMote");
    ASSERT_EQ(motes.size(), 2u);
    ExpectColorNear(Tint(*motes[0]), a);
    ExpectColorNear(Tint(*motes[1]), b);
    vfx->SpawnRisingMotes({0, 0, 0}, 0, 0.3f, 1.0f, 0.5f, a, b);
    EXPECT_EQ(All("CelestialMote").size(), 2u);
}

TEST_F(EffectsTest, NothingSpawnsOnceTheWorldRootIsGone) {
    Scene().Destroy(*root);
    Scene().FlushDestroyed();
    const size_t before = Scene().ObjectCount();
    vfx->SpawnVictoryLotusBloom({0, 0, 0}, Gold, Jade);
    vfx->SpawnFootstepLotus({0, 0, 0}, Jade, Gold);
    vfx->SetGuidanceBeacon(true, {0, 0, 0}, true, 1, Gold, Jade);
    vfx->TickBeacon(1.0f);
    EXPECT_EQ(Scene().ObjectCount(), before);
}

// ---- Trail ----

TEST_F(EffectsTest, TrailFollowsHerAndQuickensWhileSheWalks) {
    Engine::GameObject& hero = Scene().CreateObject("YunShang", &root->GetTransform());
    vfx->SetHeroMovingState(true); // no trail yet: nothing happens
    vfx->AttachRibbonStarlightTrail(hero.GetTransform(), Gold, Jade);
    Engine::ParticleSystem* ps = vfx->RibbonTrail();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->Owner().Name(), "YunShang_SilkStarlightTrail");
    EXPECT_EQ(ps->GetTransform().Parent(), &hero.GetTransform());
    EXPECT_FLOAT_EQ(ps->GetTransform().LocalPosition().y, 0.42f);
    EXPECT_EQ(ps->Main.Space, Engine::SimulationSpace::World);
    EXPECT_EQ(ps->Main.MaxParticles, 64);
    EXPECT_FLOAT_EQ(ps->Emission.RateOverTime, 7.0f);
    EXPECT_EQ(ps->GetMaterial(), vfx->AdditiveMaterial());
    vfx->SetHeroMovingState(true);
    EXPECT_FLOAT_EQ(ps->Emission.RateOverTime, 26.0f);
    vfx->SetHeroMovingState(false);
    EXPECT_FLOAT_EQ(ps->Emission.RateOverTime, 6.0f);
    // Stars stay where they were born while she walks on.
    vfx->SetHeroMovingState(true);
    for (int i = 0; i < 30; ++i) {
        Step(1.0f / 60.0f);
    }
    ASSERT_GT(ps->ParticleCount(), 0u);
    const glm::vec3 before = ps->Particles().front().Position;
    hero.GetTransform().SetPosition({5, 0, 0});
    EXPECT_EQ(ps->Particles().front().Position, before);
}

// ---- Beacon ----

TEST_F(EffectsTest, BeaconIsBuiltOnFirstActivationOnly) {
    vfx->SetGuidanceBeacon(false, {0, 0, 0}, false, 1, Gold, Jade);
    EXPECT_EQ(vfx->BeaconRoot(), nullptr);
    EXPECT_EQ(Scene().ObjectCount(), 2u);
    EXPECT_FALSE(vfx->IsBeaconActive());
    const size_t assets = vfx->OwnedAssetCount();
    vfx->SetGuidanceBeacon(true, {1, 0, 1}, false, 1, Gold, Jade);
    ASSERT_NE(vfx->BeaconRoot(), nullptr);
    EXPECT_EQ(vfx->BeaconRoot()->Name(), "GuidanceBeacon3D");
    EXPECT_EQ(vfx->OwnedAssetCount(), assets + 4); // two ring copies, the jewel's and the drag arrow's
    EXPECT_TRUE(vfx->IsBeaconActive());
    EXPECT_NEAR(vfx->BeaconRoot()->GetTransform().Position().y, 0.06f, 1e-6f);
    EXPECT_NEAR(vfx->BeaconRoot()->GetTransform().LocalScale().x, 0.96f, 1e-6f);
    const Engine::Transform& b = vfx->BeaconRoot()->GetTransform();
    const auto* outer = b.Find("OuterRing")->Owner().GetComponent<Engine::Renderer>();
    const auto* inner = b.Find("InnerRing")->Owner().GetComponent<Engine::Renderer>();
    ExpectColorNear(outer->GetMaterial()->GetColor("_Color"), {Gold.r, Gold.g, Gold.b, 0.92f});
    ExpectColorNear(inner->GetMaterial()->GetColor("_Color"), {Jade.r, Jade.g, Jade.b, 0.88f});
    EXPECT_TRUE(outer->SeeThrough) << "a hint must never hide behind a roof";

    vfx->SetGuidanceBeacon(false, {0, 0, 0}, false, 1, Gold, Jade);
    EXPECT_FALSE(vfx->IsBeaconActive());
    vfx->SetGuidanceBeacon(true, {2, 1, 0}, true, -1, Gold, Jade);
    EXPECT_EQ(vfx->OwnedAssetCount(), assets + 4) << "reused, not rebuilt";
    EXPECT_TRUE(vfx->BeaconIsMechanism());
    EXPECT_NEAR(b.Position().y, 1.12f, 1e-6f);
    EXPECT_NEAR(b.LocalScale().x, 1.55f, 1e-6f);
    ExpectColorNear(outer->GetMaterial()->GetColor("_Color"), {Jade.r, Jade.g, Jade.b, 0.92f});
    ExpectColorNear(inner->GetMaterial()->GetColor("_Color"), {Gold.r, Gold.g, Gold.b, 0.88f});
}

TEST_F(EffectsTest, BeaconSpinsTheWayThePlayerShouldTurn) {
    // Angles about the vertical of each part after 0.5 s, for a step of +1 and of −1.
    const auto spin = [&](int delta) {
        vfx->SetGuidanceBeacon(true, {0, 0, 0}, true, delta, Gold, Jade);
        vfx->TickBeacon(0.5f);
        const Engine::Transform& b = vfx->BeaconRoot()->GetTransform();
        std::vector<glm::vec3> axes;
        for (const char* part : {"OuterRing", "InnerRing", "PointerJewel"}) {
            axes.push_back(b.Find(part)->LocalRotation() * glm::vec3(1, 0, 0));
        }
        return axes;
    };
    const auto plus = spin(1);
    EXPECT_EQ(vfx->BeaconSpinSign(), 1);
    const auto minus = spin(-1);
    EXPECT_EQ(vfx->BeaconSpinSign(), -1);
    for (size_t i = 0; i < 3; ++i) {
        // Mirrored turn: x components equal, z components opposite.
        EXPECT_NEAR(plus[i].x, minus[i].x, 1e-4f) << i;
        EXPECT_NEAR(plus[i].z, -minus[i].z, 1e-4f) << i;
        EXPECT_GT(std::abs(plus[i].z), 0.1f) << i;
    }
    // The jewel bobs above a mechanism at 1.72; the rings breathe in opposition.
    const Engine::Transform& b = vfx->BeaconRoot()->GetTransform();
    const float k = 1.0f + 0.08f * std::sin(4.2f * 0.5f);
    EXPECT_NEAR(b.Find("PointerJewel")->LocalPosition().y, 1.72f + 0.14f * std::sin(2.4f), 1e-5f);
    EXPECT_NEAR(b.Find("OuterRing")->LocalScale().x, 1.16f * k, 1e-5f);
    EXPECT_NEAR(b.Find("InnerRing")->LocalScale().x, 0.76f / k, 1e-5f);
    // A tile step always spins with +1.
    vfx->SetGuidanceBeacon(true, {0, 0, 0}, false, 0, Gold, Jade);
    EXPECT_EQ(vfx->BeaconSpinSign(), 1);
}

// ---- Ownership ----

TEST_F(EffectsTest, DisposeAllLeavesWhatStillDrawsThisFrameIntact) {
    Engine::GameObject& hero = Scene().CreateObject("YunShang", &root->GetTransform());
    vfx->AttachRibbonStarlightTrail(hero.GetTransform(), Gold, Jade);
    vfx->SetGuidanceBeacon(true, {0, 0, 0}, false, 1, Gold, Jade);
    vfx->SpawnVictoryLotusBloom({0, 0, 0}, Gold, Jade);
    for (int i = 0; i < 10; ++i) {
        Step(1.0f / 60.0f);
    }
    std::weak_ptr<Engine::Material> ring = vfx->AlphaMaterial();
    std::weak_ptr<Engine::Texture> glow = vfx->SoftGlowTexture();
    std::weak_ptr<Engine::Material> outer = vfx->BeaconRoot()
                                                ->GetTransform()
                                                .Find("OuterRing")
                                                ->Owner()
                                                .GetComponent<Engine::Renderer>()
                                                ->GetMaterial();

    // The world is cleared the way the controller does it: the root goes at the end of the frame.
    Scene().Destroy(*root);
    vfx->DisposeAll();
    EXPECT_EQ(vfx->OwnedAssetCount(), 0u);
    EXPECT_EQ(vfx->RibbonTrail(), nullptr);
    EXPECT_EQ(vfx->BeaconRoot(), nullptr);
    ASSERT_FALSE(ring.expired());
    ASSERT_FALSE(glow.expired());
    ASSERT_FALSE(outer.expired());
    // A frame drawn now still finds every material and texture alive.
    auto device = Engine::CreateNullRenderDevice({540, 960});
    Engine::OverlayBatch overlay;
    device->RenderFrame(Scene(), overlay, Scene().GetTime());
    Scene().FlushDestroyed();
    EXPECT_TRUE(ring.expired());
    EXPECT_TRUE(glow.expired());
    EXPECT_TRUE(outer.expired());
    vfx->SpawnFootstepLotus({0, 0, 0}, Jade, Gold); // nothing to spawn under, nothing breaks
    EXPECT_EQ(Scene().ObjectCount(), 1u);
}

TEST_F(EffectsTest, WithoutSpriteShaderPiecesAnimateButNothingDraws) {
    const TestSupport::TempDir empty("effects");
    Build({empty.Path()});
    EXPECT_EQ(vfx->AdditiveMaterial(), nullptr);
    EXPECT_EQ(vfx->AlphaMaterial(), nullptr);
    Engine::GameObject& hero = Scene().CreateObject("YunShang", &root->GetTransform());
    vfx->AttachRibbonStarlightTrail(hero.GetTransform(), Gold, Jade);
    ASSERT_NE(vfx->RibbonTrail(), nullptr);
    EXPECT_EQ(vfx->RibbonTrail()->GetMaterial(), nullptr);
    vfx->SpawnVictoryLotusBloom({0, 0, 0}, Gold, Jade);
    vfx->SetGuidanceBeacon(true, {0, 0, 0}, true, 1, Gold, Jade);
    for (int i = 0; i < 20; ++i) {
        Step(1.0f / 60.0f);
        vfx->TickBeacon(static_cast<float>(i) / 60.0f);
    }
    auto device = Engine::CreateNullRenderDevice({540, 960});
    Engine::OverlayBatch overlay;
    device->RenderFrame(Scene(), overlay, Scene().GetTime());
    EXPECT_EQ(device->Stats().DrawCalls, 0);
    for (int i = 0; i < 200; ++i) {
        Step(1.0f / 60.0f);
    }
    EXPECT_EQ(Count("LotusRippleRing") + Count("CelestialMote") + Count("SealLightPillar"), 0);
}

} // namespace

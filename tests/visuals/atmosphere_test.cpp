#include "visuals/CoreToScene.h"
#include "visuals/TangAtmosphereRig.h"

#include "tests/support/TempDir.h"

#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleState.h"
#include "core/TangLevelCatalog.h"
#include "core/TangPaletteUtil.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace Qiluan;
using Engine::Color;
using Visuals::TangAtmosphereRig;

// These scale the camera axes to unit length: right is (1, 0, -1) / √2 and up is (1, 2, 1) / √6. A
// lattice point's screen position is its dot product with those two.
const float Sqrt2 = std::sqrt(2.0f);
const float Sqrt6 = std::sqrt(6.0f);

// A tolerance of 0 asks for exact equality, which the tests use for values that must be stored or
// left as they were.
void ExpectVecNear(glm::vec3 actual, glm::vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Also used on plain four-component vectors such as the sun position, so the fourth component is
// compared like an alpha.
void ExpectColorNear(Color actual, Color expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.r, expected.r, tol);
    EXPECT_NEAR(actual.g, expected.g, tol);
    EXPECT_NEAR(actual.b, expected.b, tol);
    EXPECT_NEAR(actual.a, expected.a, tol);
}

Core::PaletteDef TestPalette() {
    Core::PaletteDef p;
    p.Id = "Test";
    p.SkyTopHex = "#1E284C";
    p.SkyMidHex = "#623F66";
    p.SkyHorizonHex = "#F4B886";
    p.SunHex = "#FFF3CC";
    p.GoldTrimHex = "#F2C666";
    p.JadeAccentHex = "#54ECC0";
    return p;
}

// Four fixed tiles plus one riding a wheel that starts a quarter turn round, so the framing only comes out
// right when it uses the initial state rather than the tile's record.
Core::LevelDefinition FramingLevel() {
    Core::LevelDefinition level;
    level.Id = "framing";
    level.Palette = TestPalette();
    level.CameraOrthoSize = 6.0f;
    Core::MechanismDef wheel;
    wheel.Id = 0;
    wheel.Kind = Core::MechanismKind::Rotate;
    wheel.Axis = Core::AxisKind::Y;
    wheel.StateCount = 4;
    // State 1 of 4 is one quarter turn, so the initial state moves node 3 away from its recorded
    // position.
    wheel.InitialState = 1;
    level.Mechanisms.push_back(wheel);
    // Nodes that leave out the last argument get -1, which matches no mechanism id; node 3 passes
    // 0, the wheel's id.
    const auto node = [&](int32_t id, Core::Int3 pos, int32_t mech = -1) {
        Core::NodeDef n;
        n.Id = id;
        n.LocalPos = pos;
        n.MechanismId = mech;
        level.Nodes.push_back(n);
    };
    node(0, {0, 0, 0});
    node(1, {3, 0, -3});   // screen (6/√2, 0)
    node(2, {0, 3, 0});    // screen (0, 6/√6)
    // Unturned, this tile would sit at screen height +3/√6 = 1.2247, inside the span 0 to 2.4495
    // of the other tiles. Turned, it sits at -1.2247 and stretches the span to 3.6742, so the half
    // height and the camera position both reveal which position was used.
    node(3, {3, 0, 0}, 0); // turned once about Y: (0, 0, −3), screen (3/√2, −3/√6)
    return level;
}

// An engine (no window), its scene at a portrait screen size, a main camera and an initialised rig.
class AtmosphereRigTest : public ::testing::Test {
protected:
    // May be called again within a test: the new engine replaces the one from SetUp, and cam and
    // rig are pointed at the new scene. References taken from the earlier scene must not be used
    // afterwards.
    void Build(std::vector<std::filesystem::path> roots = {}, glm::ivec2 screen = {1080, 1920}) {
        Engine::EngineConfig config;
        // An empty list still finds the shaders, while a list holding one empty folder finds none.
        // A caller that passes its own folders and needs shaders must therefore list the default
        // roots as well.
        config.ResourceRoots = std::move(roots);
        config.LogThreshold = Engine::LogLevel::Silent;
        engine = std::make_unique<Engine::Engine>(config);
        Scene().SetScreenSize(screen);
        Engine::GameObject& camObject = Scene().CreateObject("Main Camera");
        cam = &camObject.AddComponent<Engine::Camera>();
        Scene().SetMainCamera(cam);
        Engine::GameObject& host = Scene().CreateObject("TangGameController");
        rig = &host.AddComponent<TangAtmosphereRig>();
        rig->Initialize(cam);
    }
    void SetUp() override { Build(); }

    Engine::Scene& Scene() { return engine->GetScene(); }
    // The rig stores handles to its ribbons, not pointers, so each lookup goes through the scene.
    // An index past the end throws from at() instead of reading beyond the list.
    Engine::GameObject* Cloud(size_t i) { return Scene().Get(rig->Clouds().at(i).Object); }

    // Owns the scene, and through it the camera and rig that the two raw pointers below refer to.
    std::unique_ptr<Engine::Engine> engine;
    Engine::Camera* cam = nullptr;
    TangAtmosphereRig* rig = nullptr;
};

// ---- Camera pose and framing ----

TEST_F(AtmosphereRigTest, InitializeSetsTheIsometricCamera) {
    // An orthographic view volume may begin behind the camera, so a negative near plane is valid.
    // The far plane at 120 leaves room for the sky quad, which hangs at depth 90.
    EXPECT_FLOAT_EQ(cam->NearClip, -40.0f);
    EXPECT_FLOAT_EQ(cam->FarClip, 120.0f);
    EXPECT_TRUE(cam->ClearColor);
    ExpectColorNear(cam->BackgroundColor, {0.11f, 0.13f, 0.24f, 1.0f});
    EXPECT_EQ(rig->MainCam(), cam);
    // The engine's Euler convention must turn the pitch and yaw into exactly the lattice's view ray.
    const Engine::Transform& t = cam->GetTransform();
    ExpectVecNear(t.Right(), {1.0f / Sqrt2, 0.0f, -1.0f / Sqrt2}, 1e-5f);
    ExpectVecNear(t.Up(), {1.0f / Sqrt6, 2.0f / Sqrt6, 1.0f / Sqrt6}, 1e-5f);
    ExpectVecNear(t.Forward(), glm::normalize(glm::vec3(1.0f, -1.0f, 1.0f)), 1e-5f);
    // The static view ray and the rotated camera are separate sources of the same direction; if
    // they drifted apart, the camera would be moved back along a line it does not look along.
    ExpectVecNear(TangAtmosphereRig::IsoForward(), t.Forward(), 1e-5f);
}

TEST_F(AtmosphereRigTest, FramesTheInitialStateOfAKnownLevel) {
    const Core::LevelDefinition level = FramingLevel();
    rig->ApplyLevelAtmosphere(level);

    // Node 0 gives the left edge and node 1 the right one, at 6/√2.
    const float spanX = 6.0f / Sqrt2;                // 0 .. 4.2426
    const float spanY = 6.0f / Sqrt6 + 3.0f / Sqrt6; // −1.2247 .. 2.4495
    // The rig adds a fixed margin to half of each span: 2.1213 + 1.55 = 3.6713 across and 1.8371 +
    // 3.1 = 4.9371 up.
    EXPECT_NEAR(rig->BoundsHalfW(), spanX / 2.0f + 1.55f, 1e-4f);
    EXPECT_NEAR(rig->BoundsHalfH(), spanY / 2.0f + 3.1f, 1e-4f);
    EXPECT_FLOAT_EQ(rig->TargetOrthoSize(), 6.0f);

    const float cx = spanX / 2.0f;
    // The vertical centre lies midway between the highest tile at 2.4495 and the lowest at
    // -1.2247, which is 0.6124.
    const float cy = (6.0f / Sqrt6 - 3.0f / Sqrt6) / 2.0f;
    const glm::vec3 right{1.0f / Sqrt2, 0.0f, -1.0f / Sqrt2};
    const glm::vec3 up{1.0f / Sqrt6, 2.0f / Sqrt6, 1.0f / Sqrt6};
    const glm::vec3 forward = glm::normalize(glm::vec3(1.0f, -1.0f, 1.0f));
    // The camera aims 0.15 below the centre of the tiles, which lifts the level slightly on
    // screen, and stands 28 units back along the view ray.
    ExpectVecNear(cam->GetTransform().Position(), right * cx + up * (cy - 0.15f) - forward * 28.0f);

    // 1080 × 1920: the width decides, (2.1213 + 1.55) / 0.5625.
    const float aspect = 1080.0f / 1920.0f;
    // 3.6713 / 0.5625 = 6.5268 exceeds both the level's own size of 6 and the half height of
    // 4.9371, so it becomes the orthographic size.
    const float ortho = (spanX / 2.0f + 1.55f) / aspect;
    EXPECT_NEAR(cam->OrthographicSize, ortho, 1e-4f);
    ASSERT_NE(rig->SkyQuad(), nullptr);
    // The orthographic size is half the view height, so a factor of 2 would just fill the view and
    // 2.04 makes the quad overlap it by two percent: 13.315 high and 7.490 wide here.
    ExpectVecNear(rig->SkyQuad()->GetTransform().LocalScale(), {aspect * 2.04f * ortho, 2.04f * ortho, 1.0f});
    EXPECT_FLOAT_EQ(rig->SkyMaterial()->GetFloat("_ViewportAspect"), aspect);
}

TEST(AtmosphereFraming, OrthographicSizeIsTheLargestDemand) {
    struct Case {
        float Target, HalfW, HalfH, Aspect, Expected;
    };
    const Case cases[] = {
        {6.0f, 5.0f + 1.55f, 2.0f + 3.1f, 0.5f, 13.1f}, // nodes span 10 × 4 on a 0.5 screen
        {6.0f, 6.55f, 5.1f, 0.2f, 6.55f / 0.35f},       // narrower than 0.35 counts as 0.35
        {6.0f, 6.55f, 5.1f, 0.35f, 6.55f / 0.35f},
        {9.0f, 2.0f, 3.0f, 0.5625f, 9.0f},    // the chapter's own size wins
        {6.0f, 1.55f, 12.0f, 0.5625f, 12.0f}, // a tall level
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(TangAtmosphereRig::ComputeOrthoSize(c.Target, c.HalfW, c.HalfH, c.Aspect), c.Expected,
                    1e-4f)
            << "target " << c.Target << " aspect " << c.Aspect;
    }
}

TEST_F(AtmosphereRigTest, NarrowScreenIsFramedAsIfItWere035Wide) {
    // 300 / 1000 is an aspect of 0.3, just under the limit of 0.35. This replaces the portrait
    // scene that SetUp built.
    Build({}, {300, 1000});
    rig->ApplyLevelAtmosphere(FramingLevel());
    const float ortho = (3.0f / Sqrt2 + 1.55f) / 0.35f;
    EXPECT_NEAR(cam->OrthographicSize, ortho, 1e-4f);
    // The clamped aspect also shapes the quad, which is therefore wider than the real view: about
    // 7.49 units against 2 × 10.49 × 0.3 = 6.29.
    ExpectVecNear(rig->SkyQuad()->GetTransform().LocalScale(), {0.35f * 2.04f * ortho, 2.04f * ortho, 1.0f});
    EXPECT_FLOAT_EQ(rig->SkyMaterial()->GetFloat("_ViewportAspect"), 0.35f);
}

TEST_F(AtmosphereRigTest, LevelWithoutNodesStaysCentredOnTheOrigin) {
    // Small sizes too: with no tiles the framing margins must not push the size up.
    for (const float size : {7.5f, 2.5f}) {
        // Only the 2.5 case can reveal margins applied to an empty level: they would demand 3.1
        // for the height and 1.55 / 0.5625 = 2.76 for the width. Coming second, it also shows that
        // the earlier 7.5 is not kept as a minimum.
        Core::LevelDefinition level;
        level.Palette = TestPalette();
        level.CameraOrthoSize = size;
        rig->ApplyLevelAtmosphere(level);
        const glm::vec3 up{1.0f / Sqrt6, 2.0f / Sqrt6, 1.0f / Sqrt6};
        // With the centre at the origin, only the 0.15 downward shift and the 28 unit step back
        // remain.
        ExpectVecNear(cam->GetTransform().Position(),
                      up * -0.15f - glm::normalize(glm::vec3(1.0f, -1.0f, 1.0f)) * 28.0f);
        EXPECT_FLOAT_EQ(cam->OrthographicSize, size);
    }
}

TEST_F(AtmosphereRigTest, LevelLoadRestoresTheExactIsometricRotation) {
    const glm::quat initial = cam->GetTransform().Rotation();
    // Any rotation far from the isometric one will do; it stands for whatever else may have turned
    // the camera before a level loads.
    cam->GetTransform().SetEulerAngles({10.0f, 200.0f, 30.0f});
    rig->ApplyLevelAtmosphere(FramingLevel());
    const glm::quat after = cam->GetTransform().Rotation();
    // The components are compared exactly, which holds when the rotation is set afresh and not
    // corrected from the current one. This is stricter than comparing orientations, because a
    // quaternion and its negation describe the same turn but would differ here.
    EXPECT_EQ(after.w, initial.w);
    EXPECT_EQ(after.x, initial.x);
    EXPECT_EQ(after.y, initial.y);
    EXPECT_EQ(after.z, initial.z);
}

// The point of the framing: every tile of every chapter is on screen at the start, in front of the far
// clip and behind the near one.
TEST_F(AtmosphereRigTest, EveryChapterFitsOnAPortraitScreen) {
    for (const Core::LevelDefinition& level : Core::TangLevelCatalog::CreateAllLevels()) {
        rig->ApplyLevelAtmosphere(level);
        const Core::PuzzleState state = Core::PuzzleState::CreateInitial(level);
        for (const Core::NodeDef& node : level.Nodes) {
            const glm::vec3 p =
                Visuals::ToVec3(Core::ToScene(Core::PuzzleGraphEngine::GetWorldPos(level, state, node)));
            const glm::vec3 s = cam->WorldToScreenPoint(p);
            EXPECT_GT(s.x, 0.0f) << level.Id << " node " << node.Id;
            EXPECT_LT(s.x, 1080.0f) << level.Id << " node " << node.Id;
            EXPECT_GT(s.y, 0.0f) << level.Id << " node " << node.Id;
            EXPECT_LT(s.y, 1920.0f) << level.Id << " node " << node.Id;
            EXPECT_GT(s.z, cam->NearClip) << level.Id << " node " << node.Id;
            EXPECT_LT(s.z, 90.0f) << level.Id << " node " << node.Id << " would be behind the sky";
        }
    }
}

// ---- Sky and cloud colours ----

TEST_F(AtmosphereRigTest, PaintsTheSkyFromThePalette) {
    const auto levels = Core::TangLevelCatalog::CreateAllLevels();
    for (const Core::LevelDefinition& level : levels) {
        rig->ApplyLevelAtmosphere(level);
        const auto& sky = *rig->SkyMaterial();
        const Core::PaletteDef& p = level.Palette;
        const auto hex = [](const std::string& h) {
            return Visuals::ToColor(Core::TangPaletteUtil::ParseHex(h, {}));
        };
        // Every chapter ships its painted backdrop (1080 x 1920) and shows it.
        EXPECT_EQ(sky.GetFloat("_UseTexture", -1.0f), 1.0f) << level.Id;
        EXPECT_FLOAT_EQ(sky.GetFloat("_CloudAlpha"), 0.08f) << level.Id;
        EXPECT_FLOAT_EQ(sky.GetFloat("_TexAspect"), 1080.0f / 1920.0f) << level.Id;
        ExpectColorNear(sky.GetColor("_SkyTop"), hex(p.SkyTopHex));
        ExpectColorNear(sky.GetColor("_SkyMid"), hex(p.SkyMidHex));
        ExpectColorNear(sky.GetColor("_SkyHorizon"), hex(p.SkyHorizonHex));
        ExpectColorNear(sky.GetColor("_SunColor"), hex(p.SunHex));
        ExpectColorNear(sky.GetColor("_GoldRim"), hex(p.GoldTrimHex));
        ExpectColorNear(sky.GetColor("_CenterVeilColor"),
                        glm::mix(hex(p.SkyMidHex), hex(p.SkyTopHex), 0.45f));
        const float sunY = level.ArchitectureTheme == Core::ArchTheme::GuanghanWhiteJade ? 0.77f : 0.71f;
        const glm::vec4 sunPos = sky.GetVector("_SunPos");
        ExpectColorNear(sunPos, {0.5f, sunY, 0.105f, 0.0f});
        Color cloud = hex(p.SkyHorizonHex);
        cloud.a = 0.16f;
        ExpectColorNear(rig->CloudMaterial()->GetColor("_Color"), cloud);
    }
}

TEST_F(AtmosphereRigTest, MalformedColoursFallBackToDuskDefaults) {
    Core::LevelDefinition level = FramingLevel();
    // Each entry breaks the format differently: a non-hex digit, an empty string, a missing hash,
    // five digits instead of six, and a plain word. Each property then falls back to its own
    // default, so one bad colour cannot spoil the others.
    level.Palette.SkyTopHex = "#zz0000";
    level.Palette.SkyMidHex = "";
    level.Palette.SkyHorizonHex = "1E284C"; // no hash
    level.Palette.SunHex = "#12345";
    level.Palette.GoldTrimHex = "gold";
    rig->ApplyLevelAtmosphere(level);
    const auto& sky = *rig->SkyMaterial();
    ExpectColorNear(sky.GetColor("_SkyTop"), {0.11f, 0.14f, 0.27f, 1.0f});
    ExpectColorNear(sky.GetColor("_SkyMid"), {0.36f, 0.24f, 0.4f, 1.0f});
    ExpectColorNear(sky.GetColor("_SkyHorizon"), {0.93f, 0.67f, 0.48f, 1.0f});
    ExpectColorNear(sky.GetColor("_SunColor"), {1.0f, 0.93f, 0.74f, 1.0f});
    ExpectColorNear(sky.GetColor("_GoldRim"), {0.95f, 0.78f, 0.42f, 1.0f});
    // The clouds read the horizon with a fallback of their own.
    ExpectColorNear(rig->CloudMaterial()->GetColor("_Color"), {0.95f, 0.72f, 0.56f, 0.16f});
}

TEST_F(AtmosphereRigTest, MissingLevelOrPaletteChangesNothing) {
    const glm::vec3 before = cam->GetTransform().Position();
    // A material's version tells whether it was written to, so equal versions later show that not
    // even an identical value was stored.
    const uint64_t skyVersion = rig->SkyMaterial()->Version();
    const uint64_t cloudVersion = rig->CloudMaterial()->Version();

    Core::LevelDefinition noPalette = FramingLevel();
    // An empty palette makes the rig ignore the whole level, camera size included. The size of 3
    // set below would show up in the target if the level were only partly skipped.
    noPalette.Palette = {};
    noPalette.CameraOrthoSize = 3.0f;
    rig->ApplyLevelAtmosphere(noPalette);
    rig->ApplyLevelAtmosphere(nullptr);

    ExpectVecNear(cam->GetTransform().Position(), before, 0.0f);
    // These three are the rig's values before any level has been accepted.
    EXPECT_FLOAT_EQ(rig->TargetOrthoSize(), 8.0f);
    EXPECT_FLOAT_EQ(rig->BoundsHalfW(), 6.4f);
    EXPECT_FLOAT_EQ(rig->BoundsHalfH(), 7.6f);
    EXPECT_EQ(rig->SkyMaterial()->Version(), skyVersion);
    EXPECT_EQ(rig->CloudMaterial()->Version(), cloudVersion);
    // The sky colour was never set, not merely set to a default.
    EXPECT_FALSE(rig->SkyMaterial()->Has("_SkyTop"));
}

// ---- Backdrop pictures ----

class AtmosphereBackdropPictureTest : public AtmosphereRigTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "Backdrops");
        WritePicture("BG_Wide", 8, 4);
        WritePicture("BG_Strip", 4, 1);
        std::vector<std::filesystem::path> roots{root};
        for (const auto& r : Engine::Resources::DefaultRoots()) {
            roots.push_back(r);
        }
        Build(roots);
    }

    void WritePicture(const std::string& name, int w, int h) {
        Engine::Image image;
        image.Width = w;
        image.Height = h;
        // Four bytes per pixel, all 200; the tests using these files look at their dimensions and
        // not their colours.
        image.Pixels.assign(static_cast<size_t>(w * h * 4), 200);
        // A fatal assertion only leaves the function it is in, and that function must return void.
        // A failed write therefore ends this helper, while SetUp carries on with the test marked
        // as failed.
        ASSERT_TRUE(Engine::WritePng(root / "Backdrops" / (name + ".png"), image));
    }
    // The path is relative to a resource root and has no extension: "Backdrops/BG_Wide" finds
    // BG_Wide.png in the Backdrops folder.
    Core::LevelDefinition WithBackdrop(std::string path) {
        Core::LevelDefinition level = FramingLevel();
        level.BackdropResource = std::move(path);
        return level;
    }

    const TestSupport::TempDir rootDir{"atmosphere_pictures"};
    const std::filesystem::path root = rootDir.Path();
};

TEST_F(AtmosphereBackdropPictureTest, ALoadedPictureReplacesTheGradient) {
    struct Case {
        const char* Path;
        float Aspect;
    };
    // The aspect is width over height: 8 / 4 = 2 and 4 / 1 = 4. Applying both to one rig also
    // shows that the second picture replaces the first one's aspect.
    for (const Case c : {Case{"Backdrops/BG_Wide", 2.0f}, Case{"Backdrops/BG_Strip", 4.0f}}) {
        rig->ApplyLevelAtmosphere(WithBackdrop(c.Path));
        const auto& sky = *rig->SkyMaterial();
        EXPECT_EQ(sky.GetFloat("_UseTexture"), 1.0f) << c.Path;
        const auto tex = sky.GetTexture("_MainTex");
        ASSERT_NE(tex, nullptr) << c.Path;
        // Clamping keeps the opposite edge of the picture from bleeding in where sampling reaches
        // the border.
        EXPECT_EQ(tex->Options().Wrap, Engine::TextureWrap::Clamp);
        EXPECT_FLOAT_EQ(sky.GetFloat("_TexAspect"), c.Aspect) << c.Path; // a 1-pixel-high strip divides by 1
        EXPECT_FLOAT_EQ(sky.GetFloat("_CloudAlpha"), 0.08f);
        EXPECT_FLOAT_EQ(sky.GetFloat("_CenterVeilStrength"), 0.09f);
    }
}

TEST_F(AtmosphereBackdropPictureTest, MissingPictureFallsBackAndKeepsTheVeil) {
    // A picture must be loaded first, or the fallback would have nothing to undo: _UseTexture has
    // to return from 1 to 0, and the veil strength has to stay at 0.09.
    rig->ApplyLevelAtmosphere(WithBackdrop("Backdrops/BG_Wide"));
    for (const char* path : {"", "Backdrops/BG_NotShippedYet"}) {
        rig->ApplyLevelAtmosphere(WithBackdrop(path));
        const auto& sky = *rig->SkyMaterial();
        // The second argument is returned when the property is absent, so -1 separates a property
        // that was never written from a stored 0.
        EXPECT_EQ(sky.GetFloat("_UseTexture", -1.0f), 0.0f) << path;
        EXPECT_FLOAT_EQ(sky.GetFloat("_CloudAlpha"), 0.24f) << path;
        EXPECT_FLOAT_EQ(sky.GetFloat("_CenterVeilStrength"), 0.09f) << path;
    }
}

// On a player's clock the picture comes from its decoder: the painted sky shows until it is ready, and
// then the sky is exactly what an immediate picture gives; the next chapter's picture is asked for ahead.
TEST_F(AtmosphereBackdropPictureTest, ThePaintedSkyShowsUntilThePictureIsReady) {
    engine->Pictures().SetWaitForDecodes(false);
    const Core::LevelDefinition strip = WithBackdrop("Backdrops/BG_Strip");
    rig->PrefetchBackdrop(&strip);
    rig->ApplyLevelAtmosphere(WithBackdrop("Backdrops/BG_Wide"));
    const auto& sky = *rig->SkyMaterial();
    if (!rig->PendingBackdrop().empty()) {
        EXPECT_EQ(rig->PendingBackdrop(), "Backdrops/BG_Wide");
        EXPECT_EQ(sky.GetFloat("_UseTexture", -1.0f), 0.0f);
        EXPECT_FLOAT_EQ(sky.GetFloat("_CloudAlpha"), 0.24f);
    }
    for (int i = 0; i < 500 && !rig->PendingBackdrop().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Scene().RunUpdate(1.0f / 60.0f);
    }
    ASSERT_TRUE(rig->PendingBackdrop().empty()) << "the picture never arrived";
    EXPECT_EQ(sky.GetFloat("_UseTexture"), 1.0f);
    EXPECT_FLOAT_EQ(sky.GetFloat("_TexAspect"), 2.0f);
    EXPECT_FLOAT_EQ(sky.GetFloat("_CloudAlpha"), 0.08f);
    EXPECT_FLOAT_EQ(sky.GetFloat("_CenterVeilStrength"), 0.09f);
    EXPECT_EQ(engine->Pictures().HeldCount(), 2u) << "this chapter's picture and the next one's";

    // Switching to the prefetched chapter lets go of the last one's picture.
    rig->ApplyLevelAtmosphere(strip);
    for (int i = 0; i < 500 && !rig->PendingBackdrop().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Scene().RunUpdate(1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(sky.GetFloat("_TexAspect"), 4.0f);
    EXPECT_EQ(engine->Pictures().HeldCount(), 1u);
}

// ---- Scene objects ----

TEST_F(AtmosphereRigTest, BackdropAndCloudsHangFromTheCamera) {
    Engine::GameObject* quad = rig->SkyQuad();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->Name(), "DuskSkyBackdrop");
    // As a child of the camera, the quad needs no repositioning when a level moves the camera, and
    // its local z is its depth in view.
    EXPECT_EQ(quad->GetTransform().Parent(), &cam->GetTransform());
    ExpectVecNear(quad->GetTransform().LocalPosition(), {0.0f, 0.0f, 90.0f}, 0.0f);
    const auto* renderer = quad->GetComponent<Engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Renderer and rig share one material object, so colours written through the rig reach the
    // drawn quad.
    EXPECT_EQ(renderer->GetMaterial(), rig->SkyMaterial());
    EXPECT_EQ(rig->SkyMaterial()->GetShader()->Name(), "Qiluan/DuskSkyBackdrop");

    ASSERT_EQ(rig->Clouds().size(), 6u);
    struct Expected {
        size_t Index;
        glm::vec3 Position, Scale;
        float Speed;
    };
    // Three of the six ribbons are sampled: the first two and the last. Their depths of 58 to 68
    // put them in front of the sky at 90.
    for (const Expected& e : {Expected{0, {-8.5f, -6.5f, 58.0f}, {7.2f, 1.4f, 1.0f}, 0.14f},
                              Expected{1, {-5.1f, -4.3f, 60.0f}, {9.4f, 2.0f, 1.0f}, 0.21f},
                              Expected{5, {8.5f, -2.1f, 68.0f}, {11.6f, 2.0f, 1.0f}, 0.28f}}) {
        Engine::GameObject* cloud = Cloud(e.Index);
        ASSERT_NE(cloud, nullptr);
        EXPECT_EQ(cloud->Name(), "CloudRibbon_" + std::to_string(e.Index));
        EXPECT_EQ(cloud->GetTransform().Parent(), &cam->GetTransform());
        ExpectVecNear(cloud->GetTransform().LocalPosition(), e.Position);
        ExpectVecNear(cloud->GetTransform().LocalScale(), e.Scale);
        EXPECT_FLOAT_EQ(rig->Clouds()[e.Index].Speed, e.Speed);
        EXPECT_EQ(cloud->GetComponent<Engine::MeshRenderer>()->GetMaterial(), rig->CloudMaterial());
    }
}

TEST_F(AtmosphereRigTest, CloudsDriftAndWrapInTheSameFrame) {
    Engine::Transform& first = Cloud(0)->GetTransform();
    Engine::Transform& last = Cloud(5)->GetTransform();
    rig->Update(0.5f);
    // Drift is speed times elapsed time: 0.5 × 0.14 moves the first ribbon from -8.5 to -8.43, and
    // 0.5 × 0.28 moves the last from 8.5 to 8.64.
    EXPECT_NEAR(first.LocalPosition().x, -8.5f + 0.5f * 0.14f, 1e-5f);
    EXPECT_NEAR(last.LocalPosition().x, 8.5f + 0.5f * 0.28f, 1e-5f);

    // One more step of 0.07 reaches 14.02, and the ribbon must be back at exactly -14 within that
    // Update. The overshoot of 0.02 is dropped, and height and depth are kept.
    first.SetLocalPosition({13.95f, -6.5f, 58.0f});
    rig->Update(0.5f);
    ExpectVecNear(first.LocalPosition(), {-14.0f, -6.5f, 58.0f}, 0.0f);
    rig->Update(0.5f);
    EXPECT_NEAR(first.LocalPosition().x, -14.0f + 0.07f, 1e-5f);
}

TEST_F(AtmosphereRigTest, FramingFollowsTheScreenEveryFrame) {
    rig->ApplyLevelAtmosphere(FramingLevel());
    Scene().SetScreenSize({1920, 1080}); // turned to landscape: the height now decides
    // No level is applied again, so Update itself must read the new screen size. At an aspect of
    // 1.778 the width needs only 3.6713 / 1.778 = 2.07 and the height 4.94, which leaves the
    // level's own size of 6 as the largest.
    rig->Update(0.016f);
    EXPECT_NEAR(cam->OrthographicSize, 6.0f, 1e-5f);
    EXPECT_NEAR(rig->SkyMaterial()->GetFloat("_ViewportAspect"), 1920.0f / 1080.0f, 1e-5f);
}

// ---- Failures and release ----

TEST_F(AtmosphereRigTest, MissingShadersRemoveTheirLayersQuietly) {
    const TestSupport::TempDir empty("atmosphere_no_shaders");
    Build({empty.Path()});
    EXPECT_EQ(rig->SkyMaterial(), nullptr);
    EXPECT_EQ(rig->CloudMaterial(), nullptr);
    EXPECT_EQ(rig->MythicAccentMaterial(), nullptr);
    EXPECT_EQ(rig->SkyQuad(), nullptr);
    EXPECT_TRUE(rig->Clouds().empty());
    EXPECT_EQ(Scene().Find("DuskSkyBackdrop"), nullptr);
    EXPECT_EQ(Scene().Find("CloudRibbon_0"), nullptr);

    // The camera still does its job.
    rig->ApplyLevelAtmosphere(FramingLevel());
    rig->Update(0.016f);
    EXPECT_NEAR(cam->OrthographicSize, (3.0f / Sqrt2 + 1.55f) / 0.5625f, 1e-4f);
}

TEST(AtmosphereRigBare, WorksWithoutEngineServicesOrCamera) {
    Engine::Time time;
    Engine::Scene scene(time);
    auto& rig = scene.CreateObject("Rig").AddComponent<TangAtmosphereRig>();
    // Without a camera or an engine behind the scene, each call must still return normally. The
    // bounds are computed all the same, because they come from the level's tiles alone.
    rig.Initialize(nullptr);
    rig.ApplyLevelAtmosphere(FramingLevel());
    rig.Update(0.016f);
    EXPECT_EQ(rig.MainCam(), nullptr);
    EXPECT_EQ(rig.SkyMaterial(), nullptr);
    EXPECT_NEAR(rig.BoundsHalfW(), 3.0f / Sqrt2 + 1.55f, 1e-4f);
}

TEST_F(AtmosphereRigTest, DestroyingTheRigReleasesWhatItMade) {
    // Weak pointers watch the resources without keeping them alive; shared pointers held here
    // would stop them from ever expiring.
    std::weak_ptr<Engine::Material> sky = rig->SkyMaterial();
    std::weak_ptr<Engine::Material> accent = rig->MythicAccentMaterial();
    std::weak_ptr<Engine::Texture> disc = rig->SoftCircleTexture();
    // An empty weak pointer also counts as expired, so the disc must be shown to exist before its
    // release can mean anything.
    ASSERT_FALSE(disc.expired());
    Scene().Destroy(*rig);
    // Destruction is queued by Destroy and carried out here. The fixture's rig pointer must not be
    // used after this.
    Scene().FlushDestroyed();
    EXPECT_TRUE(disc.expired());
    EXPECT_TRUE(accent.expired());
    if (!Scene().Find("Main Camera")) {
        FAIL() << "the camera must outlive the rig";
    }
    // The backdrop and the ribbons under the camera go with the rig, so a new rig does not stack its own
    // on top of them.
    EXPECT_TRUE(sky.expired());
    EXPECT_EQ(Scene().Find("DuskSkyBackdrop"), nullptr);
    EXPECT_EQ(Scene().Find("CloudRibbon_0"), nullptr);
}

// Alpha is (1 - distance)² with the distance measured from the centre at 15.5 and divided by 15.5,
// and it is zero from distance 1 outwards. A corner lies at distance √2, so it is fully
// transparent.
TEST(AtmosphereSoftCircle, FallsOffAsTheSquareOfTheDistance) {
    const auto tex = TangAtmosphereRig::CreateSoftCircleTexture(32);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 32);
    EXPECT_EQ(tex->Height(), 32);
    EXPECT_FALSE(tex->Options().Mipmaps);
    // Four bytes per pixel in rows of 32, with alpha as the fourth byte.
    const auto alpha = [&](int x, int y) {
        return tex->Pixels()[(static_cast<size_t>(y) * 32 + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(0, 15), 0); // (−1, −0.03) from the centre: outside the rim
    // The four middle pixels lie half a pixel off centre on both axes: d = 1 - 0.0456 = 0.9544,
    // and d² × 255 rounds to 232.
    const float d = 1.0f - std::sqrt(2.0f) * 0.5f / 15.5f;
    EXPECT_EQ(alpha(15, 15), static_cast<int>(std::lround(d * d * 255.0f)));
    EXPECT_EQ(alpha(15, 15), alpha(16, 16));
    // Mirrored through the centre, x and y become 31 - x and 31 - y, so (3, 10) pairs with (28,
    // 21).
    EXPECT_EQ(alpha(3, 10), alpha(28, 21));
    // The pixel read here is fully transparent yet still white, so blending between neighbouring
    // texels cannot pull in a dark rim.
    EXPECT_EQ(tex->Pixels()[0], 255); // white everywhere
}

// ---- Drawn for real (skipped without a GL context) ----

class AtmosphereRenderTest : public ::testing::Test {
protected:
    // A tenth of 1080 × 1920, which keeps the portrait aspect of 0.5625 while making few pixels.
    static constexpr int Width = 108;
    static constexpr int Height = 192;

    void SetUp() override {
        Engine::AppConfig config = Engine::OffscreenGlConfig(Width, Height);
        config.MsaaSamples = 0;
        config.ResourceRoots = {root.string()};
        std::filesystem::create_directories(root / "Backdrops");
        Engine::Image red;
        red.Width = red.Height = 4;
        for (int i = 0; i < 16; ++i) {
            red.Pixels.insert(red.Pixels.end(), {230, 20, 20, 255});
        }
        ASSERT_TRUE(Engine::WritePng(root / "Backdrops" / "BG_Red.png", red));
        app = std::make_unique<Engine::App>(config);
        if (!app->Ok() || !app->HasGpu()) {
            GTEST_SKIP() << "no GL context could be made: " << app->Error();
        }
        app->GetEngine().GetLog().SetSink([this](Engine::LogLevel level, std::string_view message) {
            if (level == Engine::LogLevel::Error) {
                errors.emplace_back(message);
            }
        });
        Engine::Scene& scene = app->GetEngine().GetScene();
        Engine::GameObject& camObject = scene.CreateObject("Main Camera");
        cam = &camObject.AddComponent<Engine::Camera>();
        scene.SetMainCamera(cam);
        rig = &scene.CreateObject("Rig").AddComponent<TangAtmosphereRig>();
        rig->Initialize(cam);
    }
    void TearDown() override { app.reset(); }

    Engine::Image Render(const Core::LevelDefinition& level) {
        rig->ApplyLevelAtmosphere(level);
        std::optional<Engine::Image> image = app->RenderAndCapture();
        EXPECT_TRUE(image.has_value());
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        return image ? *image : Engine::Image{};
    }
    // Pixel at screen fractions (x from the left, y from the bottom).
    static glm::vec3 At(const Engine::Image& image, float x, float y) {
        const int px = std::clamp(static_cast<int>(x * image.Width), 0, image.Width - 1);
        // Image rows count from the top, so y is flipped: 0.71 of 192 rows becomes row 55. A y of
        // 0 would give row 192, which the clamp brings back to 191.
        const int py = std::clamp(static_cast<int>((1.0f - y) * image.Height), 0, image.Height - 1);
        const uint8_t* p = image.At(px, py);
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    }
    // The usual Rec. 601 weights for red, green and blue, which add up to 1.
    static float Luma(glm::vec3 c) { return glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f)); }

    const TestSupport::TempDir rootDir{"atmosphere_render"};
    const std::filesystem::path root = rootDir.Path();
    std::unique_ptr<Engine::App> app;
    Engine::Camera* cam = nullptr;
    TangAtmosphereRig* rig = nullptr;
    std::vector<std::string> errors;
};

TEST_F(AtmosphereRenderTest, PaintedSkyIsADuskGradientWithItsSun) {
    // Without a picture (the fallback when a backdrop is missing or damaged) the shader paints the sky.
    Core::LevelDefinition level = Core::TangLevelCatalog::BuildLevel0_TutorialPenglai();
    level.BackdropResource.clear();
    const Engine::Image image = Render(level);
    ASSERT_EQ(image.Width, Width);
    ASSERT_EQ(image.Height, Height);
    const glm::vec3 sun = At(image, 0.5f, 0.71f);
    const glm::vec3 zenith = At(image, 0.5f, 0.98f);
    const glm::vec3 midSky = At(image, 0.5f, 0.45f);
    EXPECT_GT(Luma(sun), 0.8f) << "the sun disc sits at (0.5, 0.71)";
    EXPECT_LT(Luma(zenith), Luma(midSky)) << "night blue overhead, lighter towards the horizon";
    EXPECT_GT(zenith.b, zenith.r) << "the zenith takes the palette's blue sky top";
    // Nothing of the bare clear colour (0.11, 0.13, 0.24) is left showing at the edges.
    const glm::vec3 clear{0.11f, 0.13f, 0.24f};
    for (glm::vec2 corner :
         {glm::vec2(0.0f, 0.0f), glm::vec2(0.99f, 0.0f), glm::vec2(0.0f, 0.99f), glm::vec2(0.99f, 0.99f)}) {
        EXPECT_GT(glm::length(At(image, corner.x, corner.y) - clear), 0.02f) << corner.x << ", " << corner.y;
    }
}

TEST_F(AtmosphereRenderTest, ALoadedPictureFillsTheScreen) {
    Core::LevelDefinition level = Core::TangLevelCatalog::BuildLevel0_TutorialPenglai();
    level.BackdropResource = "Backdrops/BG_Red";
    const Engine::Image image = Render(level);
    // The file's red is 230 / 255 = 0.90 and its green 20 / 255 = 0.08. The looser limits leave
    // room for whatever is blended over the picture, and the points cover two edges and the
    // middle.
    for (glm::vec2 p : {glm::vec2(0.02f, 0.02f), glm::vec2(0.5f, 0.5f), glm::vec2(0.98f, 0.71f)}) {
        const glm::vec3 c = At(image, p.x, p.y);
        EXPECT_GT(c.r, 0.5f) << p.x << ", " << p.y;
        EXPECT_LT(c.g, 0.3f) << p.x << ", " << p.y;
    }
}

} // namespace

#include "TestSupport.h"

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/Texture.h"
#include "samples/SandboxScene.h"

#include <SDL.h>

#include <cstdlib>
#include <map>

using namespace Qiluan::Engine;

namespace {

constexpr const char* kUnlitVert = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec4 a_Color;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_ViewProj;
out vec4 v_Color;
void main() { v_Color = a_Color; gl_Position = u_ViewProj * u_ObjectToWorld * vec4(a_Position, 1.0); }
)";
// The output is the vertex colour times _Color. A material that sets no _Color, as in the cube
// test, gets the declared white and shows the vertex colours unchanged.
constexpr const char* kUnlitFrag = R"(#version 300 es
// qiluan-default: _Color 1 1 1 1
precision mediump float;
in vec4 v_Color;
uniform vec4 _Color;
out vec4 o_Color;
void main() { o_Color = v_Color * _Color; }
)";

// One GL app per test process, deliberately never destroyed: Mesa leaks a little on every context teardown,
// which would bury the sanitizer's reports about our own code.
App& SharedGlApp() {
    // The lambda runs once, on the first call, so the GL context is not created until a test asks
    // for it.
    static App* app = [] {
        AppConfig cfg = OffscreenGlConfig(270, 480);
        // Each frame advances time by the same step however long it takes to draw, which the
        // golden image needs to be repeatable.
        cfg.FixedDeltaTime = 1.0 / 60.0;
        cfg.DataDir = (std::filesystem::temp_directory_path() / "qiluan_engine_gl_tests").string();
        return new App(cfg);
    }();
    return *app;
}

class GlRenderTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but GoogleTest still calls TearDown, which is
    // why TearDown checks Ok as well.
    void SetUp() override {
        app = &SharedGlApp();
        if (!app->Ok()) {
            GTEST_SKIP() << "no GL context can be made here: " << app->Error();
        }
        app->GetEngine().GetLog().SetThreshold(LogLevel::Error);
    }
    void TearDown() override {
        if (app->Ok()) {
            Scene& scene = app->GetEngine().GetScene();
            // Whatever a test left behind would be drawn in the next one. FlushDestroyed completes
            // the removal now rather than in a later frame, and the main camera is cleared because
            // its object is gone.
            for (GameObject* o : scene.Objects()) {
                scene.Destroy(*o);
            }
            scene.FlushDestroyed();
            scene.SetMainCamera(nullptr);
        }
    }
    Camera& IsoCamera() {
        GameObject& o = app->GetEngine().GetScene().CreateObject("Main Camera");
        Camera& cam = o.AddComponent<Camera>();
        cam.OrthographicSize = 1.5f;
        cam.NearClip = -40.0f;
        cam.FarClip = 120.0f;
        // Black is none of the face colours, so background pixels cannot be counted as part of a
        // cube face.
        cam.BackgroundColor = {0, 0, 0, 1};
        o.GetTransform().SetLocalEulerAngles({35.26439f, 45.0f, 0.0f});
        o.GetTransform().SetLocalPosition(-o.GetTransform().Forward() * 28.0f);
        app->GetEngine().GetScene().SetMainCamera(&cam);
        return cam;
    }
    // Returns a new material on each call, so a colour set in one test does not carry over to
    // another.
    std::shared_ptr<Material> Unlit() {
        return Material::Create(app->GetEngine().Shaders().Add("Test/Unlit", kUnlitVert, kUnlitFrag));
    }
    // Runs at least the requested frames before capturing, and only the last one is returned. A
    // failed capture is recorded with EXPECT, since ASSERT needs a function returning void, and
    // the caller then gets an empty image.
    Image Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            app->RunFrame();
        }
        auto img = app->CaptureLastFrame();
        EXPECT_TRUE(img.has_value());
        return img.value_or(Image{});
    }
    App* app = nullptr;
};

// Keys are packed as 0xRRGGBB and alpha is dropped, so cyan (0, 255, 255) is counted under
// 0x00FFFF.
std::map<uint32_t, int> CountColours(const Image& img) {
    std::map<uint32_t, int> counts;
    for (int y = 0; y < img.Height; ++y) {
        for (int x = 0; x < img.Width; ++x) {
            const uint8_t* p = img.At(x, y);
            ++counts[(uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]];
        }
    }
    return counts;
}

} // namespace

TEST_F(GlRenderTest, IsometricCubeShowsTopMinusXAndMinusZFaces) {
    IsoCamera();
    // Colour every face by its normal: +x red, -x green, +y blue, -y yellow, +z magenta, -z cyan.
    MeshData cube = Primitives::Cube();
    // The cube keeps separate vertices per face, each with that face's normal. One colour can
    // therefore fill a whole face without blending into its neighbours.
    for (size_t i = 0; i < cube.Positions.size(); ++i) {
        const glm::vec3 n = cube.Normals[i];
        cube.Colors[i] = n.x > 0.5f    ? Color(1, 0, 0, 1)
                         : n.x < -0.5f ? Color(0, 1, 0, 1)
                         : n.y > 0.5f  ? Color(0, 0, 1, 1)
                         : n.y < -0.5f ? Color(1, 1, 0, 1)
                         : n.z > 0.5f  ? Color(1, 0, 1, 1)
                                       : Color(0, 1, 1, 1);
    }
    app->GetEngine().GetScene().CreateObject("cube").AddComponent<MeshRenderer>(Mesh::Create(cube), Unlit());
    // The camera looks along (1, -1, 1), so just the faces whose normals point against it, -x, +y
    // and -z, can be seen. The map is not const because reading a colour that never occurred
    // inserts a zero.
    auto counts = CountColours(Frame());
    EXPECT_GT(counts[0x0000FF], 1000) << "top (+y)";
    EXPECT_GT(counts[0x00FF00], 1000) << "-x";
    EXPECT_GT(counts[0x00FFFF], 1000) << "-z";
    EXPECT_EQ(counts[0xFF0000], 0) << "+x must be culled or hidden";
    EXPECT_EQ(counts[0xFFFF00], 0) << "-y";
    EXPECT_EQ(counts[0xFF00FF], 0) << "+z";
}

TEST_F(GlRenderTest, PropertyBlocksTintOneRendererAndTheSharedMaterialStaysIntact) {
    IsoCamera().OrthographicSize = 3.0f;
    auto shared = Unlit();
    shared->SetColor("_Color", {1, 1, 1, 1});
    auto mesh = Mesh::Create(Primitives::Quad());
    Scene& scene = app->GetEngine().GetScene();
    // The middle entry has zero alpha, which the loop takes to mean no property block at all. It
    // sits between two tinted quads so that a colour left over from a neighbour would show.
    const Color tints[] = {{1, 0, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 1}};
    std::vector<glm::vec3> screen;
    for (int i = 0; i < 3; ++i) {
        GameObject& o = scene.CreateObject("quad");
        auto& r = o.AddComponent<MeshRenderer>(mesh, shared);
        if (tints[i].a > 0) {
            r.GetPropertyBlock().SetColor("_Color", tints[i]);
        }
        // Taking the camera's rotation turns each quad to face the viewer. They stand at -1.5, 0
        // and 1.5 along the camera's right axis, so they appear side by side.
        o.GetTransform().SetLocalRotation(scene.MainCamera()->GetTransform().Rotation());
        o.GetTransform().SetLocalPosition(scene.MainCamera()->GetTransform().Right() *
                                          (static_cast<float>(i) - 1.0f) * 1.5f);
        screen.push_back(scene.MainCamera()->WorldToScreenPoint(o.GetTransform().Position()));
    }
    const Image img = Frame();
    auto at = [&](glm::vec3 s) {
        // Screen y counts up from the bottom but image rows count down from the top, hence the
        // flip.
        const uint8_t* p = img.At(static_cast<int>(s.x), img.Height - 1 - static_cast<int>(s.y));
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(at(screen[0]), 0xFF0000u);
    EXPECT_EQ(at(screen[1]), 0xFFFFFFu); // no block: the material's own white, not the previous override
    EXPECT_EQ(at(screen[2]), 0x00FF00u);
}

TEST_F(GlRenderTest, OverlayQuadsUsePixelsWithYUp) {
    IsoCamera();
    Frame();
    app->GetEngine().Overlay().AddQuad({10, 10}, {30, 40}, {0, 0}, {1, 1}, {1, 0, 0, 1}, nullptr);
    const auto rendered = app->RenderAndCapture();
    ASSERT_TRUE(rendered.has_value());
    const Image& img = *rendered;
    // In a 480-row image the point (20, 25) is read at row 454. The same numbers without the flip,
    // row 25, must stay black, so an overlay drawn upside down fails at both points.
    const uint8_t* inside = img.At(20, img.Height - 1 - 25); // image rows are top first
    const uint8_t* mirrored = img.At(20, 25);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(mirrored[0], 0);
}

TEST_F(GlRenderTest, SandboxMatchesTheGoldenImage) {
    Qiluan::Sandbox::BuildSandboxScene(app->GetEngine());
    // Thirty frames at the fixed step put the scene at half a second of simulated time; another
    // count would show animated parts in a different state.
    const Image img = Frame(30);
    ASSERT_FALSE(img.Empty());
    const auto golden = std::filesystem::path(QILUAN_ENGINE_GOLDEN_DIR) / "sandbox_270x480.png";
    // It is enough that the variable is set, whatever its value. The new picture is written and
    // the test reports a skip, because nothing was compared.
    if (std::getenv("QILUAN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WritePng(golden, img));
        GTEST_SKIP() << "golden image written to " << golden;
    }
    const auto expected = ReadImageFile(golden);
    ASSERT_TRUE(expected.has_value()) << "missing " << golden << " (run with QILUAN_UPDATE_GOLDEN=1)";
    const double mismatch = ImageMismatchFraction(img, *expected, 24);
    const auto actual = std::filesystem::temp_directory_path() / "qiluan_sandbox_actual.png";
    // The rendered frame is saved only when the check below is about to fail, under the same
    // limit, so the path named in the message exists to be looked at.
    if (mismatch >= 0.01) {
        WritePng(actual, img);
    }
    EXPECT_LT(mismatch, 0.01) << "frame differs from " << golden << "; actual written to " << actual;
}

TEST_F(GlRenderTest, PlatformEventsReachInputWithYUpAndLifecycleEventsPause) {
    // Window events arrive with y growing downwards; the game sees drawable pixels with y growing upwards.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 10;
    e.button.y = 20;
    // SDL returns 1 when the event was queued and 0 when a filter dropped it. The app sees the
    // event only in the next RunFrame.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    app->RunFrame();
    const Input& input = app->GetEngine().GetInput();
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Primary));
    const glm::ivec2 size = app->Device().DrawableSize();
    // Window positions are scaled to drawable pixels. With a drawable of 270 × 480 the click at
    // (10, 20) becomes (10, 460); a larger drawable scales both values.
    EXPECT_NEAR(input.MousePosition().x, 10.0f * static_cast<float>(size.x) / 270.0f, 0.5f);
    EXPECT_NEAR(input.MousePosition().y,
                static_cast<float>(size.y) - 20.0f * static_cast<float>(size.y) / 480.0f, 0.5f);

    // The listener stays registered on the app after the test ends, so the vector it writes to
    // must have static lifetime.
    static std::vector<bool> pauses; // the shared app outlives this test
    pauses.clear();
    app->AddPauseListener([](bool paused) { pauses.push_back(paused); });
    // No mouse release is ever pushed, so the button-up checked below has to come from the pause
    // itself.
    SDL_Event bg{};
    bg.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_PushEvent(&bg);
    app->RunFrame();
    EXPECT_TRUE(app->Paused());
    // Going to the background releases what was held.
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Primary));
    SDL_Event fg{};
    fg.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&fg);
    // Events must still be handled while the app is paused, or this one could never resume it.
    app->RunFrame();
    EXPECT_FALSE(app->Paused());
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

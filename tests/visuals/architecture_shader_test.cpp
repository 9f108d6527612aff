// The architecture shader drawn through the real renderer: face tints by normal, AO, fog and emission.
#include "visuals/TangMeshFactory.h"

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qiluan;
using MeshBuilder = Visuals::TangMeshFactory::MeshBuilder;

namespace {

struct Rgb8 {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Gives each test its own app, scene and camera. A test sets up a material, places a cube with
// Cube(), calls Render(), then reads Top(), Left() or Right() from the captured frame.
class ArchitectureShader : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::AppConfig cfg = Engine::OffscreenGlConfig(200, 200);
        cfg.MsaaSamples = 0;
        cfg.FixedDeltaTime = 1.0 / 60.0;
        app = std::make_unique<Engine::App>(cfg);
        // A skip or a fatal assertion in SetUp keeps the test body from running, so tests can use
        // shader and camera without null checks.
        if (!app->Ok() || !app->HasGpu()) {
            GTEST_SKIP() << "no GL context can be made here: " << app->Error();
        }
        app->GetEngine().GetLog().SetThreshold(Engine::LogLevel::Error);
        shader = app->GetEngine().Shaders().Find("Qiluan/TangArchitecture");
        ASSERT_NE(shader, nullptr) << "Qiluan/TangArchitecture is missing from resources/shaders";

        Engine::Scene& scene = app->GetEngine().GetScene();
        Engine::GameObject& cam = scene.CreateObject("Main Camera");
        camera = &cam.AddComponent<Engine::Camera>();
        camera->OrthographicSize = 1.5f;
        camera->NearClip = -40.0f;
        camera->FarClip = 120.0f;
        camera->BackgroundColor = {0, 0, 0, 1};
        // Looks along a cube diagonal, with the pitch equal to atan(1/√2), so the top, -x and -z
        // faces appear at equal size. Cube() relies on this rotation being set already.
        cam.GetTransform().SetLocalEulerAngles({35.26439f, 45.0f, 0.0f});
        scene.SetMainCamera(camera);
    }

    // A white unit cube (every face AO `ao`) centred at `center`, the camera aimed at it.
    Engine::MeshRenderer& Cube(const std::shared_ptr<Engine::Material>& material, glm::vec3 center = {},
                               float ao = 1.0f) {
        MeshBuilder mb;
        mb.AddBox({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, ao);
        Engine::GameObject& o = app->GetEngine().GetScene().CreateObject("cube");
        o.GetTransform().SetLocalPosition(center);
        Engine::Transform& cam = camera->Owner().GetTransform();
        // Backs off along the view direction, so the cube lands mid-screen wherever it stands. The
        // fixed sample points therefore hold for any center, while world height, which drives the
        // fog, still changes.
        cam.SetLocalPosition(center - cam.Forward() * 28.0f);
        return o.AddComponent<Engine::MeshRenderer>(Engine::Mesh::Create(mb.ToMesh("Cube")), material);
    }

    std::shared_ptr<Engine::Material> Material() { return Engine::Material::Create(shader); }

    void Render() {
        app->RunFrame();
        auto img = app->CaptureLastFrame();
        ASSERT_TRUE(img.has_value());
        // Replaces the previous frame, so a test comparing two renders must keep its samples of
        // the first before calling this again.
        frame = *img;
    }

    // Screen samples of the cube's three visible faces: top (+y), left (-x) and right (-z).
    Rgb8 At(int x, int y) const {
        const uint8_t* p = frame.At(x, y);
        return {p[0], p[1], p[2]};
    }
    // With 3 world units across 200 rows, one unit is about 67 pixels. The top face's centre lies
    // 0.5 * cos(35.26°) = 0.41 units above the middle, near row 73, so row 76 is well inside the
    // face.
    Rgb8 Top() const { return At(100, 76); }
    Rgb8 Left() const { return At(78, 112); }
    Rgb8 Right() const { return At(122, 112); }

    std::unique_ptr<Engine::App> app;
    std::shared_ptr<Engine::Shader> shader;
    // Owned by the scene inside app, so valid only as long as app lives.
    Engine::Camera* camera = nullptr;
    Engine::Image frame;
};

// Rough brightness from 0 to 765, used only to compare samples.
int Sum(Rgb8 c) {
    return c.r + c.g + c.b;
}

} // namespace

// One pure primary per direction makes a swapped face show up in the wrong channel.
TEST_F(ArchitectureShader, FacesTakeTheirTintsByNormal) {
    auto m = Material();
    m->SetColor("_TopColor", {1, 0, 0, 1});
    m->SetColor("_LeftColor", {0, 1, 0, 1});
    m->SetColor("_RightColor", {0, 0, 1, 1});
    m->SetColor("_GradientTint", {0, 0, 0, 1});
    m->SetFloat("_FogTopY", -50.0f); // fog band far below
    m->SetFloat("_FogBottomY", -60.0f);
    Cube(m);
    Render();
    const Rgb8 top = Top(), left = Left(), right = Right();
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.g + top.b, 40);
    EXPECT_GT(left.g, 200);
    EXPECT_LT(left.r + left.b, 40);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r + right.g, 40);
}

TEST_F(ArchitectureShader, BareMaterialLooksLikeDuskWithWarmTopsAndCoolSides) {
    Cube(Material());
    Render();
    const Rgb8 top = Top(), right = Right();
    EXPECT_GT(Sum(top), Sum(right)) << "lit tops are brighter than shadowed sides";
    EXPECT_GE(top.r, top.b) << "tops are warm";
    EXPECT_GT(right.b, right.r) << "shadowed sides are cool";
}

TEST_F(ArchitectureShader, VertexAlphaDarkensAsAoNotAsTransparency) {
    auto m = Material();
    m->SetFloat("_FogTopY", -50.0f);
    m->SetFloat("_FogBottomY", -60.0f);
    Cube(m, {}, 0.4f);
    Render();
    const Rgb8 dim = Top();
    EXPECT_GT(Sum(dim), 60) << "AO never makes a face transparent to the black background";

    // The old cube must be gone first, since the new one takes the same name and the same place.
    app->GetEngine().GetScene().Destroy(*app->GetEngine().GetScene().Find("cube"));
    app->GetEngine().GetScene().FlushDestroyed();
    Cube(m, {}, 1.0f);
    Render();
    EXPECT_GT(Sum(Top()), Sum(dim) + 100);
}

// The fog is pure green, so a high red value on the raised cube means its own colour came through.
TEST_F(ArchitectureShader, FogSwallowsWhatHangsLowAndSparesTheWalkingLevel) {
    auto m = Material();
    m->SetColor("_FogColor", {0, 1, 0, 1});
    Cube(m, {0, -7.5f, 0});
    Render();
    const Rgb8 low = Top();
    EXPECT_GT(low.g, 200);
    EXPECT_LT(low.r, 80);

    app->GetEngine().GetScene().Destroy(*app->GetEngine().GetScene().Find("cube"));
    app->GetEngine().GetScene().FlushDestroyed();
    Cube(m, {0, 2.0f, 0});
    Render();
    const Rgb8 high = Top();
    EXPECT_GT(high.r, 200) << "no fog above _FogTopY";
}

TEST_F(ArchitectureShader, EmissionBrightensOneRendererOnly) {
    auto m = Material();
    // A dark top leaves red room to rise by more than 100 before it clips at 255.
    m->SetColor("_TopColor", {0.2f, 0.2f, 0.2f, 1});
    m->SetFloat("_FogTopY", -50.0f);
    m->SetFloat("_FogBottomY", -60.0f);
    Engine::MeshRenderer& r = Cube(m);
    Render();
    const Rgb8 plain = Top();
    r.GetPropertyBlock().SetColor("_EmissionColor", {1, 0.5f, 0, 1});
    r.GetPropertyBlock().SetFloat("_EmissionStrength", 0.8f);
    // Without a pulse the glow doesn't depend on when the frame is drawn.
    r.GetPropertyBlock().SetFloat("_PulseSpeed", 0.0f);
    Render();
    const Rgb8 lit = Top();
    EXPECT_GT(lit.r, plain.r + 100);
    EXPECT_LT(lit.b, plain.b + 10) << "the glow keeps its own hue";
    // Getting the fallback of -1 back shows that the property block wrote nothing into the
    // material.
    EXPECT_EQ(m->GetFloat("_EmissionStrength", -1.0f), -1.0f) << "the shared material is untouched";
}

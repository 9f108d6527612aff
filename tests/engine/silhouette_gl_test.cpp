#include "TestSupport.h"

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"

#include <map>

using namespace Qiluan::Engine;

namespace {

constexpr const char* kFlatVert = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_ViewProj;
void main() { gl_Position = u_ViewProj * u_ObjectToWorld * vec4(a_Position, 1.0); }
)";
constexpr const char* kFlatFrag = R"(#version 300 es
// qiluan-default: _Color 1 1 1 1
precision mediump float;
uniform vec4 _Color;
out vec4 o_Color;
void main() { o_Color = _Color; }
)";

// A wall between the isometric camera and a small cube: the cube shows as its silhouette only when flagged.
class SilhouetteTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig cfg = OffscreenGlConfig(96, 96);
        cfg.MsaaSamples = 0;
        app = std::make_unique<App>(cfg);
        if (!app->Ok() || !app->HasGpu()) {
            GTEST_SKIP() << "no GL context can be made here: " << app->Error();
        }
        Scene& scene = app->GetEngine().GetScene();
        GameObject& camObject = scene.CreateObject("Main Camera");
        Camera& cam = camObject.AddComponent<Camera>();
        cam.OrthographicSize = 2.0f;
        cam.NearClip = -40.0f;
        cam.FarClip = 120.0f;
        cam.BackgroundColor = {0, 0, 0, 1};
        camObject.GetTransform().SetLocalEulerAngles({35.26439f, 45.0f, 0.0f});
        camObject.GetTransform().SetLocalPosition(-camObject.GetTransform().Forward() * 20.0f);
        scene.SetMainCamera(&cam);
        forward = camObject.GetTransform().Forward();
        auto shader = app->GetEngine().Shaders().Add("Test/Flat", kFlatVert, kFlatFrag);
        auto red = Material::Create(shader);
        red->SetMainColor({1, 0, 0, 1});
        auto blue = Material::Create(shader);
        blue->SetMainColor({0, 0, 1, 1});
        auto cube = Mesh::Create(Primitives::Cube());
        GameObject& wall = scene.CreateObject("wall");
        wall.AddComponent<MeshRenderer>(cube, red);
        wall.GetTransform().SetLocalScale(glm::vec3(1.6f));
        GameObject& h = scene.CreateObject("hero");
        hero = &h.AddComponent<MeshRenderer>(cube, blue);
        h.GetTransform().SetLocalScale(glm::vec3(0.5f));
        hero->SilhouetteTint = {0, 1, 0, 1};
    }
    std::map<char, int> Count() {
        app->RunFrame();
        const auto img = app->CaptureLastFrame();
        std::map<char, int> n;
        if (!img) {
            ADD_FAILURE() << "no frame";
            return n;
        }
        for (int y = 0; y < img->Height; ++y) {
            for (int x = 0; x < img->Width; ++x) {
                const uint8_t* p = img->At(x, y);
                n[p[0] > 200 && p[1] < 50 ? 'r' : p[1] > 200 && p[0] < 50 ? 'g' : p[2] > 200 ? 'b' : '.']++;
            }
        }
        return n;
    }
    std::unique_ptr<App> app;
    MeshRenderer* hero = nullptr;
    glm::vec3 forward{0.0f};
};

} // namespace

TEST_F(SilhouetteTest, AHiddenFlaggedRendererShowsItsSilhouetteThroughTheWall) {
    hero->GetTransform().SetLocalPosition(forward * 3.0f); // behind the wall
    auto n = Count();
    EXPECT_EQ(n['g'], 0) << "not flagged: simply hidden";
    EXPECT_EQ(n['b'], 0);
    hero->SeeThrough = true;
    n = Count();
    EXPECT_GT(n['g'], 100) << "its silhouette shows through";
    EXPECT_EQ(n['b'], 0);
    EXPECT_GT(n['r'], 500);

    // In front of the wall it is drawn as itself, with no silhouette over its own body.
    hero->GetTransform().SetLocalPosition(-forward * 3.0f);
    n = Count();
    EXPECT_GT(n['b'], 100);
    EXPECT_EQ(n['g'], 0);
}

#include "samples/SandboxScene.h"

#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Texture.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace Qiluan::Sandbox {

using namespace Qiluan::Engine;

namespace {

// Turns its object slowly about the vertical.
class Spinner : public Component {
public:
    float DegreesPerSecond = 30.0f;
    void Update(float dt) override {
        Transform& t = GetTransform();
        t.SetLocalRotation(EulerToQuat({0.0f, DegreesPerSecond * dt, 0.0f}) * t.LocalRotation());
    }
};

// Lifts its object up and down through a task: rise, pause on game time, fall, repeat.
class Bobber : public Component {
public:
    void Awake() override { StartTask(Bob()); }

private:
    Task Bob() {
        const glm::vec3 base = GetTransform().LocalPosition();
        for (;;) {
            co_await Move(base, base + glm::vec3(0, 0.8f, 0), 0.6f);
            co_await WaitSeconds{0.2};
            co_await Move(base + glm::vec3(0, 0.8f, 0), base, 0.6f);
        }
    }
    Task Move(glm::vec3 from, glm::vec3 to, float seconds) {
        const double start = GetScene().GetTime().GameTime;
        for (;;) {
            const float u = static_cast<float>((GetScene().GetTime().GameTime - start) / seconds);
            const float e = std::min(u, 1.0f);
            GetTransform().SetLocalPosition(from + (to - from) * (e * e * (3.0f - 2.0f * e)));
            if (u >= 1.0f) {
                co_return;
            }
            co_await NextFrame{};
        }
    }
};

// A tap (mouse or first touch) whose nearest hit is this object toggles its colour override.
class TapToggle : public Component {
public:
    void Update(float) override {
        Qiluan::Engine::Engine* engine = GetEngine();
        if (!engine) {
            return;
        }
        const Input& input = engine->GetInput();
        glm::vec2 pos = input.MousePosition();
        bool down = input.GetMouseButtonDown(MouseButton::Primary);
        if (input.TouchCount() > 0) {
            pos = input.GetTouch(0).Position;
            down = input.GetTouch(0).Phase == TouchPhase::Began;
        }
        Camera* cam = GetScene().MainCamera();
        if (!down || !cam) {
            return;
        }
        const auto hits = Physics::RaycastAll(GetScene(), cam->ScreenPointToRay(pos), 200.0f);
        if (hits.empty() || hits.front().Object != Owner().Handle()) {
            return;
        }
        _tapped = !_tapped;
        if (auto* r = Owner().GetComponent<MeshRenderer>()) {
            r->GetPropertyBlock().SetColor("_Color", _tapped ? TapCubeTapped : TapCubeIdle);
        }
    }

private:
    bool _tapped = false;
};

std::shared_ptr<Texture> MakeChecker(int size, int cells) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool dark = ((x * cells / size) + (y * cells / size)) % 2 == 0;
            uint8_t* p = px.data() + (static_cast<size_t>(y) * size + x) * 4;
            p[0] = dark ? 40 : 240;
            p[1] = dark ? 60 : 200;
            p[2] = dark ? 140 : 120;
            p[3] = 255;
        }
    }
    return Texture::FromPixels(size, size, std::move(px), {TextureWrap::Repeat, TextureFilter::Point, false});
}

std::shared_ptr<Texture> MakeSoftCircle(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const float a = (size - 1) * 0.5f;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            const float u = (j - a) / a, v = (i - a) / a;
            const float d = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
            uint8_t* p = px.data() + (static_cast<size_t>(i) * size + j) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(d * d * 255.0f + 0.5f);
        }
    }
    return Texture::FromPixels(size, size, std::move(px));
}

} // namespace

// Spelled in full: under the using-directive above, a bare Engine names both the namespace and its class.
SandboxObjects BuildSandboxScene(Qiluan::Engine::Engine& engine) {
    Scene& scene = engine.GetScene();
    SandboxObjects out;

    GameObject& camObj = scene.CreateObject("Main Camera");
    Camera& cam = camObj.AddComponent<Camera>();
    cam.OrthographicSize = 4.2f;
    cam.NearClip = -40.0f;
    cam.FarClip = 120.0f;
    cam.BackgroundColor = {0.11f, 0.13f, 0.24f, 1.0f};
    camObj.GetTransform().SetLocalEulerAngles({35.26439f, 45.0f, 0.0f});
    camObj.GetTransform().SetLocalPosition(-camObj.GetTransform().Forward() * 28.0f + glm::vec3(0, 0.6f, 0));
    scene.SetMainCamera(&cam);
    out.Camera = camObj.Handle();

    // Four cubes share one material; each tints itself through a property block.
    auto diffuse = engine.Shaders().Find(ShaderRegistry::DefaultDiffuse);
    auto shared = Material::Create(diffuse);
    shared->SetColor("_Color", Color(1.0f));
    const Color tints[] = {
        {0.95f, 0.78f, 0.35f, 1}, {0.35f, 0.75f, 0.95f, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.6f, 0.45f, 0.85f, 1}};
    const glm::vec3 spots[] = {{-1.6f, 0, 0}, {0, 0, 1.6f}, {0, -0.5f, 0}, {1.6f, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        GameObject& cube = scene.CreateObject("Cube_" + std::to_string(i));
        auto& r = cube.AddComponent<MeshRenderer>(engine.PrimitiveMesh(PrimitiveType::Cube), shared);
        r.GetPropertyBlock().SetColor("_Color", tints[i]);
        cube.GetTransform().SetLocalPosition(spots[i]);
        if (i == 2) {
            cube.GetTransform().SetLocalScale({2.6f, 0.3f, 2.6f}); // a floor slab
        } else if (i == 3) {
            cube.AddComponent<Spinner>();
        }
    }
    // The clickable cube.
    GameObject& tap = scene.CreateObject("TapCube");
    auto& tapRenderer = tap.AddComponent<MeshRenderer>(engine.PrimitiveMesh(PrimitiveType::Cube), shared);
    tapRenderer.GetPropertyBlock().SetColor("_Color", TapCubeIdle);
    tap.GetTransform().SetLocalPosition({0, 0.15f + 0.35f, -1.6f});
    tap.GetTransform().SetLocalScale(glm::vec3(0.7f));
    tap.AddComponent<BoxCollider>();
    tap.AddComponent<TapToggle>();
    out.TapCube = tap.Handle();

    // A sphere moved by a task.
    GameObject& bob = engine.CreatePrimitive(PrimitiveType::Sphere, "Bobber");
    bob.GetComponent<MeshRenderer>()->GetPropertyBlock().SetColor("_Color", {1.0f, 0.55f, 0.3f, 1});
    bob.GetTransform().SetLocalPosition({0.0f, 0.6f, 0.0f});
    bob.GetTransform().SetLocalScale(glm::vec3(0.6f));
    bob.AddComponent<SphereCollider>();
    bob.AddComponent<Bobber>();
    out.Bobber = bob.Handle();

    // A textured quad facing the camera, floating behind the group.
    auto sprite = engine.Shaders().Find(ShaderRegistry::DefaultSprite);
    auto quadMat = Material::Create(sprite);
    quadMat->SetMainTexture(MakeChecker(64, 8));
    quadMat->SetColor("_Color", {1, 1, 1, 0.9f});
    GameObject& quad = scene.CreateObject("CheckerQuad");
    quad.AddComponent<MeshRenderer>(engine.PrimitiveMesh(PrimitiveType::Quad), quadMat);
    quad.GetTransform().SetLocalPosition({1.4f, 2.2f, 1.4f});
    quad.GetTransform().SetLocalRotation(camObj.GetTransform().Rotation());
    quad.GetTransform().SetLocalScale(glm::vec3(1.4f));

    // A golden ring around the group.
    auto lineMat = Material::Create(sprite);
    GameObject& ring = scene.CreateObject("Ring");
    auto& line = ring.AddComponent<LineRenderer>();
    line.SetMaterial(lineMat);
    line.Loop = true;
    line.UseWorldSpace = false;
    line.StartWidth = line.EndWidth = 0.06f;
    line.StartColor = {1.0f, 0.85f, 0.4f, 1.0f};
    line.EndColor = {0.4f, 0.95f, 0.8f, 1.0f};
    std::vector<glm::vec3> pts;
    for (int k = 0; k < 48; ++k) {
        const float th = static_cast<float>(k) / 48.0f * glm::two_pi<float>();
        pts.emplace_back(2.9f * std::cos(th), 0.0f, 2.9f * std::sin(th));
    }
    line.SetPositions(std::move(pts));
    ring.GetTransform().SetLocalPosition({0, -0.3f, 0});

    // Rising embers.
    auto emberMat = Material::Create(sprite);
    emberMat->SetMainTexture(MakeSoftCircle(32));
    emberMat->SetColor("_Color", {1.0f, 0.9f, 0.62f, 0.85f});
    GameObject& embers = scene.CreateObject("Embers");
    auto& ps = embers.AddComponent<ParticleSystem>();
    ps.SetMaterial(emberMat);
    ps.SetSeed(7);
    ps.Main.StartLifetime = MinMax(2.0f, 3.0f);
    ps.Main.StartSpeed = MinMax(0.05f, 0.2f);
    ps.Main.StartSize = MinMax(0.12f, 0.25f);
    ps.Main.StartColor = MinMaxColor({1, 0.84f, 0.45f, 1}, {1, 0.6f, 0.3f, 1});
    ps.Main.MaxParticles = 60;
    ps.Main.Space = SimulationSpace::World;
    ps.Emission.RateOverTime = 20.0f;
    ps.Shape.Shape = EmitterShape::Box;
    ps.Shape.BoxScale = {4.0f, 0.5f, 4.0f};
    ps.VelocityOverLifetime.Enabled = true;
    ps.VelocityOverLifetime.X = MinMax(-0.1f, 0.1f);
    ps.VelocityOverLifetime.Y = MinMax(0.4f, 0.8f);
    ps.VelocityOverLifetime.Z = MinMax(-0.1f, 0.1f);
    ps.SizeOverLifetime.Enabled = true;
    ps.SizeOverLifetime.Size = Curve::EaseInOut(1.0f, 0.2f);
    ps.ColorOverLifetime.Enabled = true;
    ps.ColorOverLifetime.Color.AlphaKeys = {{0.0f, 0.0f}, {0.85f, 0.25f}, {0.65f, 0.75f}, {0.0f, 1.0f}};
    embers.GetTransform().SetLocalPosition({0, 0.2f, 0});
    ps.Emit(25);
    ps.Simulate(1.0f); // start with embers already in the air
    out.Embers = embers.Handle();
    return out;
}

} // namespace Qiluan::Sandbox

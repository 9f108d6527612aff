#include "visuals/TangInteractiveVfx.h"

#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/ShaderRegistry.h"
#include "engine/Texture.h"
#include "visuals/TangEffectPrimitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Qiluan::Visuals {

using Engine::Color;
using Engine::PrimitiveType;

namespace {

constexpr glm::vec3 Up{0.0f, 1.0f, 0.0f};
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

} // namespace

TangInteractiveVfx::TangInteractiveVfx(Engine::Transform& worldRoot)
    : _scene(worldRoot.Owner().GetScene()), _worldRoot(worldRoot.Owner().Handle()) {
    _softGlowTex = CreateSoftGlowTexture(SoftGlowSize);
    _ringTex = CreateLotusRingTexture(LotusRingSize);
    _ownedAssets.push_back(_softGlowTex);
    _ownedAssets.push_back(_ringTex);
    _additiveMat = CreateEffectMaterial(_softGlowTex);
    _alphaMat = CreateEffectMaterial(_ringTex);
    if (_additiveMat) {
        _additiveMat->Name = "VfxSoftGlow";
        _ownedAssets.push_back(_additiveMat);
    }
    if (_alphaMat) {
        _alphaMat->Name = "VfxLotusRing";
        _ownedAssets.push_back(_alphaMat);
    }
    _beaconSpinSign = 1;
}

TangInteractiveVfx::~TangInteractiveVfx() = default;

std::shared_ptr<Engine::Material>
TangInteractiveVfx::CreateEffectMaterial(std::shared_ptr<Engine::Texture> texture) {
    Engine::Engine* engine = _scene.GetEngine();
    if (engine == nullptr) {
        return nullptr;
    }
    std::shared_ptr<Engine::Shader> shader = engine->Shaders().Find(Engine::ShaderRegistry::DefaultSprite);
    if (!shader) {
        shader = engine->Shaders().Find(Engine::ShaderRegistry::DefaultDiffuse);
    }
    if (!shader) {
        // No material at all: the pieces still animate, and a renderer without material is never drawn.
        return nullptr;
    }
    auto material = Engine::Material::Create(std::move(shader));
    material->SetMainTexture(std::move(texture));
    material->SetMainColor(Color(1.0f));
    return material;
}

std::shared_ptr<Engine::Mesh> TangInteractiveVfx::PrimitiveMesh(PrimitiveType type) {
    std::shared_ptr<Engine::Mesh>& slot = type == PrimitiveType::Quad
                                              ? _quadMesh
                                              : (type == PrimitiveType::Cylinder ? _cylinderMesh : _cubeMesh);
    if (!slot) {
        Engine::Engine* engine = _scene.GetEngine();
        slot = engine != nullptr ? engine->PrimitiveMesh(type)
                                 : Engine::Mesh::Create(Engine::Primitives::Build(type));
    }
    return slot;
}

Engine::GameObject* TangInteractiveVfx::WorldRoot() const {
    return _scene.Get(_worldRoot);
}

float TangInteractiveVfx::Random(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(_rng);
}

Engine::GameObject& TangInteractiveVfx::CreatePiece(const char* name, PrimitiveType type,
                                                    Engine::Transform& parent,
                                                    const std::shared_ptr<Engine::Material>& material,
                                                    Engine::Renderer*& renderer) {
    Engine::GameObject& object = _scene.CreateObject(name, &parent);
    renderer = &object.AddComponent<Engine::MeshRenderer>(PrimitiveMesh(type), material);
    return object;
}

// ---- Building blocks ----

void TangInteractiveVfx::SpawnExpandingRing(glm::vec3 pos, float startScale, float endScale, float duration,
                                            Color color, float spinSpeed) {
    Engine::GameObject* root = WorldRoot();
    if (root == nullptr) {
        return;
    }
    Engine::Renderer* renderer = nullptr;
    Engine::GameObject& ring =
        CreatePiece("LotusRippleRing", PrimitiveType::Quad, root->GetTransform(), _alphaMat, renderer);
    ring.GetTransform().SetPosition(pos);
    ring.GetTransform().SetRotation(Engine::EulerToQuat({90.0f, Random(0.0f, 360.0f), 0.0f}));
    ring.AddComponent<LotusRingFx>().Init(renderer, startScale, endScale, duration, color, spinSpeed);
}

void TangInteractiveVfx::SpawnRisingMotes(glm::vec3 origin, int count, float radius, float riseHeight,
                                          float duration, Color colA, Color colB) {
    Engine::GameObject* root = WorldRoot();
    if (root == nullptr || count <= 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const float angle = TwoPi * static_cast<float>(i) / static_cast<float>(count) + Random(-0.25f, 0.25f);
        const float d = Random(0.25f * radius, radius);
        const float h = Random(0.0f, 0.08f);
        const float rise = Random(0.7f, 1.15f);
        const glm::vec3 start = origin + glm::vec3(d * std::cos(angle), h, d * std::sin(angle));
        Engine::Renderer* renderer = nullptr;
        Engine::GameObject& mote =
            CreatePiece("CelestialMote", PrimitiveType::Quad, root->GetTransform(), _additiveMat, renderer);
        mote.GetTransform().SetPosition(start);
        const float f =
            std::clamp(static_cast<float>(i) / static_cast<float>(std::max(1, count - 1)), 0.0f, 1.0f);
        const Color color = colA + (colB - colA) * f;
        const float durationFactor = Random(0.8f, 1.15f);
        const float size = Random(0.08f, 0.15f);
        const glm::vec3 drift{0.18f * std::cos(angle), rise * riseHeight, 0.18f * std::sin(angle)};
        mote.AddComponent<RisingMoteFx>().Init(renderer, start, drift, durationFactor * duration, color,
                                               size);
    }
}

void TangInteractiveVfx::SpawnPillar(glm::vec3 worldPos, Color pillarCol, bool altar) {
    Engine::GameObject* root = WorldRoot();
    if (root == nullptr) {
        return;
    }
    const float h = altar ? 1.85f : 1.15f;
    Engine::Renderer* renderer = nullptr;
    Engine::GameObject& pillar =
        CreatePiece("SealLightPillar", PrimitiveType::Cylinder, root->GetTransform(), _additiveMat, renderer);
    pillar.GetTransform().SetPosition(worldPos + Up * h);
    pillar.GetTransform().SetLocalScale({0.42f, h, 0.42f});
    pillar.AddComponent<LightPillarFx>().Init(renderer, pillarCol, altar ? 1.15f : 0.78f,
                                              altar ? 2.4f : 1.5f);
}

// ---- Composite effects ----

void TangInteractiveVfx::SpawnFootstepLotus(glm::vec3 p, Color jade, Color gold) {
    SpawnExpandingRing(p + Up * 0.025f, 0.22f, 0.92f, 0.58f, WithAlpha(jade, 0.85f), 42.0f);
    SpawnExpandingRing(p + Up * 0.032f, 0.14f, 0.62f, 0.44f, WithAlpha(gold, 0.78f), -55.0f);
    SpawnRisingMotes(p + Up * 0.06f, 5, 0.26f, 0.52f, 0.65f, gold, jade);
}

void TangInteractiveVfx::SpawnOpticalCrossingBurst(glm::vec3 p, Color /*gold*/, Color jade) {
    SpawnExpandingRing(p + Up * 0.05f, 0.25f, 1.65f, 0.68f, {1.0f, 0.9f, 0.48f, 0.95f}, 96.0f);
    SpawnRisingMotes(p + Up * 0.1f, 12, 0.45f, 1.05f, 0.75f, {1.0f, 0.92f, 0.56f, 1.0f}, jade);
}

void TangInteractiveVfx::SpawnOpticalAlignResonance(glm::vec3 p, Color gold, Color jade) {
    SpawnExpandingRing(p + Up * 0.04f, 0.2f, 1.48f, 0.75f, WithAlpha(gold, 0.95f), 68.0f);
    SpawnExpandingRing(p + Up * 0.05f, 0.14f, 1.05f, 0.6f, WithAlpha(jade, 0.88f), -82.0f);
    SpawnRisingMotes(p, 10, 0.35f, 0.95f, 0.85f, gold, jade);
}

void TangInteractiveVfx::SpawnSealLightPillar(glm::vec3 p, Color pillarCol, bool altar) {
    if (WorldRoot() == nullptr) {
        return;
    }
    SpawnExpandingRing(p + Up * 0.04f, 0.26f, altar ? 1.95f : 1.45f, 0.85f, WithAlpha(pillarCol, 0.92f),
                       54.0f);
    SpawnExpandingRing(p + Up * 0.06f, 0.18f, altar ? 1.35f : 1.05f, 0.62f, {1.0f, 0.96f, 0.8f, 0.82f},
                       -72.0f);
    SpawnPillar(p, pillarCol, altar);
    SpawnRisingMotes(p + Up * 0.15f, altar ? 16 : 10, 0.36f, altar ? 2.2f : 1.3f, 1.05f, pillarCol,
                     {1.0f, 0.96f, 0.82f, 1.0f});
}

void TangInteractiveVfx::SpawnMechanismPulse(glm::vec3 p, Color jade, Color gold) {
    SpawnExpandingRing(p + Up * 0.05f, 0.45f, 1.75f, 0.52f, WithAlpha(jade, 0.76f), 64.0f);
    SpawnRisingMotes(p + Up * 0.12f, 6, 0.65f, 0.72f, 0.62f, jade, gold);
}

void TangInteractiveVfx::SpawnPortalVortex(glm::vec3 entryPos, glm::vec3 exitPos, Color jade) {
    SpawnSealLightPillar(entryPos, jade, false);
    SpawnSealLightPillar(exitPos, {0.42f, 0.96f, 0.88f, 1.0f}, false);
}

void TangInteractiveVfx::SpawnVictoryLotusBloom(glm::vec3 p, Color gold, Color jade) {
    SpawnSealLightPillar(p, gold, true);
    SpawnExpandingRing(p + Up * 0.08f, 0.3f, 2.75f, 1.25f, {1.0f, 0.9f, 0.46f, 0.95f}, 48.0f);
    SpawnExpandingRing(p + Up * 0.12f, 0.22f, 2.1f, 1.05f, WithAlpha(jade, 0.85f), -62.0f);
    SpawnRisingMotes(p + Up * 0.2f, 24, 0.55f, 2.85f, 1.45f, gold, jade);
}

// ---- Starlight trail ----

void TangInteractiveVfx::AttachRibbonStarlightTrail(Engine::Transform& protagonist, Color gold, Color jade) {
    Engine::GameObject& object = _scene.CreateObject("YunShang_SilkStarlightTrail", &protagonist);
    object.GetTransform().SetLocalPosition({0.0f, 0.42f, 0.0f});
    auto& ps = object.AddComponent<Engine::ParticleSystem>();
    ps.Main.Looping = true;
    ps.Main.StartLifetime = {0.55f, 1.05f};
    ps.Main.StartSpeed = {0.06f, 0.22f};
    ps.Main.StartSize = {0.055f, 0.135f};
    ps.Main.MaxParticles = 64;
    ps.Main.Space = Engine::SimulationSpace::World; // the stars stay behind as she walks on
    ps.Main.StartColor = Engine::MinMaxColor(WithAlpha(jade, 0.85f), WithAlpha(gold, 0.9f));
    ps.Emission.RateOverTime = TrailRateInitial;
    ps.Shape.Shape = Engine::EmitterShape::Sphere;
    ps.Shape.Radius = 0.22f;
    ps.VelocityOverLifetime.Enabled = true;
    ps.VelocityOverLifetime.X = {-0.12f, 0.12f};
    ps.VelocityOverLifetime.Y = {0.14f, 0.34f};
    ps.VelocityOverLifetime.Z = {-0.12f, 0.12f};
    ps.SizeOverLifetime.Enabled = true;
    ps.SizeOverLifetime.Size = Engine::Curve::EaseInOut(0.9f, 0.0f);
    ps.ColorOverLifetime.Enabled = true;
    ps.ColorOverLifetime.Color.ColorKeys = {{glm::vec3(1.0f), 0.0f}, {glm::vec3(gold), 1.0f}};
    ps.ColorOverLifetime.Color.AlphaKeys = {{0.0f, 0.0f}, {0.9f, 0.18f}, {0.0f, 1.0f}};
    ps.SetMaterial(_additiveMat); // null without a sprite shader: the emitter then draws nothing
    _ribbonTrailPs = &ps;
}

void TangInteractiveVfx::SetHeroMovingState(bool isMoving) {
    if (Engine::ParticleSystem* ps = _ribbonTrailPs.Get()) {
        ps->Emission.RateOverTime = isMoving ? TrailRateMoving : TrailRateIdle;
    }
}

// ---- Guidance beacon ----

bool TangInteractiveVfx::IsBeaconActive() const {
    const Engine::GameObject* beacon = BeaconRoot();
    return beacon != nullptr && beacon->ActiveSelf();
}

Engine::GameObject* TangInteractiveVfx::BeaconRoot() const {
    return _scene.Get(_beaconRoot);
}

void TangInteractiveVfx::BuildGuidanceBeacon(Color gold, Color jade) {
    Engine::GameObject* root = WorldRoot();
    if (root == nullptr) {
        return;
    }
    Engine::GameObject& beacon = _scene.CreateObject("GuidanceBeacon3D", &root->GetTransform());
    _beaconRoot = beacon.Handle();
    if (_alphaMat) {
        _beaconOuterMat = Engine::Material::CopyOf(*_alphaMat);
        _beaconOuterMat->SetMainColor(WithAlpha(gold, 0.92f));
        _beaconInnerMat = Engine::Material::CopyOf(*_alphaMat);
        _beaconInnerMat->SetMainColor(WithAlpha(jade, 0.88f));
        _ownedAssets.push_back(_beaconOuterMat);
        _ownedAssets.push_back(_beaconInnerMat);
    }
    if (_additiveMat) {
        _beaconPointerMat = Engine::Material::CopyOf(*_additiveMat);
        _beaconPointerMat->SetMainColor({1.0f, 0.92f, 0.52f, 0.95f});
        _ownedAssets.push_back(_beaconPointerMat);
    }
    Engine::Renderer* renderer = nullptr;
    Engine::GameObject& outer =
        CreatePiece("OuterRing", PrimitiveType::Quad, beacon.GetTransform(), _beaconOuterMat, renderer);
    outer.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    renderer->SeeThrough = true;
    Engine::GameObject& inner =
        CreatePiece("InnerRing", PrimitiveType::Quad, beacon.GetTransform(), _beaconInnerMat, renderer);
    inner.GetTransform().SetLocalPosition({0.0f, 0.03f, 0.0f});
    inner.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    renderer->SeeThrough = true;
    Engine::GameObject& jewel =
        CreatePiece("PointerJewel", PrimitiveType::Cube, beacon.GetTransform(), _beaconPointerMat, renderer);
    jewel.GetTransform().SetLocalPosition({0.0f, 0.72f, 0.0f});
    jewel.GetTransform().SetLocalScale({0.16f, 0.24f, 0.16f});
    renderer->SeeThrough = true;
    _beaconOuterRing = outer.Handle();
    _beaconInnerRing = inner.Handle();
    _beaconPointer = jewel.Handle();
    BuildBeaconDragArrow(beacon);
}

// The arrow a guided step back shows (hidden until asked for): built with the beacon, so a chapter's
// objects and materials are the same however its guidance went.
void TangInteractiveVfx::BuildBeaconDragArrow(Engine::GameObject& beacon) {
    if (_additiveMat) {
        // Untextured: a crisp arrow, not a soft glow.
        _beaconArrowMat = Engine::Material::CopyOf(*_additiveMat);
        _beaconArrowMat->SetMainTexture(nullptr);
        _ownedAssets.push_back(_beaconArrowMat);
    }
    Engine::GameObject& made = _scene.CreateObject("DragArrow", &beacon.GetTransform());
    _beaconArrow = made.Handle();
    // A shaft along local x and two barbs at its tip, flat in the local x–y plane.
    Engine::Renderer* renderer = nullptr;
    Engine::GameObject& shaft =
        CreatePiece("Shaft", PrimitiveType::Cube, made.GetTransform(), _beaconArrowMat, renderer);
    shaft.GetTransform().SetLocalPosition({0.3f, 0.0f, 0.0f});
    shaft.GetTransform().SetLocalScale({0.6f, 0.13f, 0.05f});
    renderer->SeeThrough = true;
    for (float side : {1.0f, -1.0f}) {
        const float angle = glm::radians(180.0f - 38.0f) * side;
        Engine::GameObject& barb =
            CreatePiece("Barb", PrimitiveType::Cube, made.GetTransform(), _beaconArrowMat, renderer);
        barb.GetTransform().SetLocalPosition(glm::vec3(0.6f, 0.0f, 0.0f) +
                                             0.15f * glm::vec3(std::cos(angle), std::sin(angle), 0.0f));
        barb.GetTransform().SetLocalRotation(glm::angleAxis(angle, glm::vec3(0, 0, 1)));
        barb.GetTransform().SetLocalScale({0.34f, 0.13f, 0.05f});
        renderer->SeeThrough = true;
    }
    made.SetActive(false);
}

void TangInteractiveVfx::SetGuidanceBeacon(bool active, glm::vec3 worldPos, bool isMechanism, int deltaDir,
                                           Color gold, Color jade) {
    if (WorldRoot() == nullptr) {
        return;
    }
    if (!active) {
        if (Engine::GameObject* beacon = BeaconRoot()) {
            beacon->SetActive(false);
        }
        return;
    }
    if (BeaconRoot() == nullptr) {
        BuildGuidanceBeacon(gold, jade);
    }
    Engine::GameObject* beacon = BeaconRoot();
    if (beacon == nullptr) {
        return;
    }
    _beaconIsMech = isMechanism;
    _beaconSpinSign = deltaDir < 0 ? -1 : 1;
    beacon->SetActive(true);
    beacon->GetTransform().SetPosition(worldPos + Up * (isMechanism ? 0.12f : 0.06f));
    beacon->GetTransform().SetLocalScale(glm::vec3(isMechanism ? 1.55f : 0.96f));
    if (_beaconOuterMat) {
        _beaconOuterMat->SetMainColor(WithAlpha(isMechanism ? jade : gold, 0.92f));
    }
    if (_beaconInnerMat) {
        _beaconInnerMat->SetMainColor(WithAlpha(isMechanism ? gold : jade, 0.88f));
    }
}

bool TangInteractiveVfx::IsBeaconDragArrowShown() const {
    const Engine::GameObject* arrow = _scene.Get(_beaconArrow);
    return IsBeaconActive() && arrow != nullptr && arrow->ActiveSelf();
}

void TangInteractiveVfx::SetBeaconDragArrow(bool show, glm::vec3 along, glm::vec3 across, Color color) {
    Engine::GameObject* beacon = BeaconRoot();
    if (beacon == nullptr) {
        return;
    }
    Engine::GameObject* arrow = _scene.Get(_beaconArrow);
    if (!show || glm::length(along) < 1e-6f || glm::length(across) < 1e-6f) {
        if (arrow != nullptr) {
            arrow->SetActive(false);
        }
        return;
    }
    if (arrow == nullptr) {
        return;
    }
    if (_beaconArrowMat) {
        _beaconArrowMat->SetMainColor(WithAlpha(color, 0.95f));
    }
    const glm::vec3 x = glm::normalize(along);
    const glm::vec3 y = glm::normalize(across - x * glm::dot(across, x));
    _beaconArrowAlong = x;
    arrow->GetTransform().SetRotation(glm::quat_cast(glm::mat3(x, y, glm::cross(x, y))));
    arrow->GetTransform().SetLocalPosition(x * 0.1f);
    arrow->SetActive(true);
}

void TangInteractiveVfx::TickBeacon(float time) {
    if (!IsBeaconActive()) {
        return;
    }
    const float k = 1.0f + 0.08f * std::sin(4.2f * time);
    const float sign = static_cast<float>(_beaconSpinSign);
    if (Engine::GameObject* outer = _scene.Get(_beaconOuterRing)) {
        outer->GetTransform().SetLocalEulerAngles({90.0f, 58.0f * time * sign, 0.0f});
        outer->GetTransform().SetLocalScale(glm::vec3(1.16f * k));
    }
    if (Engine::GameObject* inner = _scene.Get(_beaconInnerRing)) {
        inner->GetTransform().SetLocalEulerAngles({90.0f, -84.0f * time * sign, 0.0f});
        inner->GetTransform().SetLocalScale(glm::vec3(0.76f / k));
    }
    if (Engine::GameObject* jewel = _scene.Get(_beaconPointer)) {
        const float b = _beaconIsMech ? 1.72f : 0.86f;
        jewel->GetTransform().SetLocalPosition({0.0f, b + 0.14f * std::sin(4.8f * time), 0.0f});
        jewel->GetTransform().SetLocalEulerAngles({0.0f, 110.0f * time * sign, 45.0f});
    }
    if (Engine::GameObject* arrow = _scene.Get(_beaconArrow); arrow != nullptr && arrow->ActiveSelf()) {
        // Runs out from the handle the way the drag goes, again and again.
        const float run = 0.9f * time - std::floor(0.9f * time);
        arrow->GetTransform().SetLocalPosition(_beaconArrowAlong * (0.1f + 0.25f * run));
    }
}

// ---- Release ----

void TangInteractiveVfx::DisposeAll() {
    // Only our holds go: a ring still drawing this frame keeps its material (and that its texture) alive
    // until its object is freed at the end of the frame.
    _ownedAssets.clear();
    _additiveMat.reset();
    _alphaMat.reset();
    _softGlowTex.reset();
    _ringTex.reset();
    _beaconOuterMat.reset();
    _beaconInnerMat.reset();
    _beaconPointerMat.reset();
    _beaconArrowMat.reset();
    _beaconArrow = {};
    _ribbonTrailPs.Reset();
    _beaconRoot = {};
    _beaconOuterRing = _beaconInnerRing = _beaconPointer = {};
}

} // namespace Qiluan::Visuals

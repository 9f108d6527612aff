#include "visuals/TangAtmosphereRig.h"
#include "visuals/CoreToScene.h"

#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleState.h"
#include "core/TangPaletteUtil.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Primitives.h"
#include "engine/Resources.h"
#include "engine/ShaderRegistry.h"
#include "engine/Texture.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

namespace Qiluan::Visuals {

using Core::Rgba;
using Core::TangPaletteUtil;
using Engine::Color;

namespace {

// Palette readers each carry their own fallback, so a chapter with a broken colour still looks like dusk.
constexpr Rgba SkyTopFallback{0.11f, 0.14f, 0.27f, 1.0f};
constexpr Rgba SkyMidFallback{0.36f, 0.24f, 0.4f, 1.0f};
constexpr Rgba HorizonFallback{0.93f, 0.67f, 0.48f, 1.0f};
constexpr Rgba GoldFallback{0.95f, 0.78f, 0.42f, 1.0f};
constexpr Rgba SunFallback{1.0f, 0.93f, 0.74f, 1.0f};
// Stands in for the same palette entry as HorizonFallback but with another tone, so an unreadable
// horizon colour gives the ribbons a different tint from the sky.
constexpr Rgba CloudTintFallback{0.95f, 0.72f, 0.56f, 1.0f};

constexpr float CloudAlphaPainted = 0.24f; // painted sky: its own cloud bands carry the mood
constexpr float CloudAlphaPicture = 0.08f; // a picture has its own clouds; only a hint on top
constexpr float CenterVeilPicture = 0.09f;
constexpr float CloudRibbonAlpha = 0.16f;
constexpr float SunRadius = 0.105f;

constexpr Rgba EmberGoldFallback{1.0f, 0.84f, 0.45f, 1.0f};
constexpr Rgba MythicGoldFallback{0.96f, 0.82f, 0.46f, 1.0f};
constexpr Rgba MythicJadeFallback{0.38f, 0.92f, 0.78f, 1.0f};
constexpr Color EmberMaterialColor{1.0f, 0.9f, 0.62f, 0.85f};

Color ParseColor(const std::string& hex, Rgba fallback) {
    return Visuals::ToColor(TangPaletteUtil::ParseHex(hex, fallback));
}

} // namespace

// ---- Pure rules ----

glm::quat TangAtmosphereRig::IsoRotation() {
    return Engine::EulerToQuat({IsoPitchDeg, IsoYawDeg, 0.0f});
}

glm::vec3 TangAtmosphereRig::IsoRight() {
    const float r = 1.0f / std::sqrt(2.0f);
    return {r, 0.0f, -r};
}

// Right, up and forward are unit length and mutually perpendicular, so a dot product with one of
// them reads off a screen coordinate directly. They must change together with the pitch and yaw
// constants, because nothing derives them from IsoRotation.
glm::vec3 TangAtmosphereRig::IsoUp() {
    const float r = 1.0f / std::sqrt(6.0f);
    return {r, 2.0f * r, r};
}

// A step of (1, -1, 1) runs straight along this axis: its dot product with right is r - r = 0 and
// with up r - 2r + r = 0, so tiles that far apart land on the same screen point.
glm::vec3 TangAtmosphereRig::IsoForward() {
    const float r = 1.0f / std::sqrt(3.0f);
    return {r, -r, r};
}

FramingBounds TangAtmosphereRig::ComputeFramingBounds(const Core::LevelDefinition& level) {
    const Core::PuzzleState state = Core::PuzzleState::CreateInitial(level);
    const glm::vec3 right = IsoRight();
    const glm::vec3 up = IsoUp();
    float minX = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float minY = minX;
    float maxY = maxX;
    for (const Core::NodeDef& node : level.Nodes) {
        const glm::vec3 p =
            Visuals::ToVec3(Core::ToScene(Core::PuzzleGraphEngine::GetWorldPos(level, state, node)));
        const float sx = glm::dot(p, right);
        const float sy = glm::dot(p, up);
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    FramingBounds b;
    if (level.Nodes.empty()) {
        // Nothing to fit: the camera stays on the origin and the chapter's own size alone decides.
        return b;
    }
    b.HalfWidth = (maxX - minX) * 0.5f + FramingMarginX;
    b.HalfHeight = (maxY - minY) * 0.5f + FramingMarginY;
    b.CenterX = (maxX + minX) * 0.5f;
    b.CenterY = (maxY + minY) * 0.5f;
    return b;
}

// Turns the screen-space centre back into a scene position by weighting the two screen axes.
// Backing off along the view ray does not alter the size of anything under an orthographic
// projection; it only shifts where the scene lies between the clip planes.
glm::vec3 TangAtmosphereRig::CameraPositionFor(const FramingBounds& bounds) {
    return IsoRight() * bounds.CenterX + IsoUp() * (bounds.CenterY - FramingLiftY) -
           IsoForward() * CameraBackOff;
}

// The orthographic size is half the visible height, so a half-width must be divided by the aspect
// to be comparable. With target 8 and bounds 6.4 by 7.6, an aspect of 0.5 needs 12.8 and the width
// wins; at 1.6 the width needs only 4 and the target of 8 stands.
float TangAtmosphereRig::ComputeOrthoSize(float targetOrthoSize, float boundsHalfW, float boundsHalfH,
                                          float aspect) {
    const float a = ClampAspect(aspect);
    return std::max({targetOrthoSize, boundsHalfW / a, boundsHalfH});
}

// One filled entry, even the id alone, makes the palette count as present; colours left empty are
// then handed to ParseColor with their fallbacks.
bool TangAtmosphereRig::IsPaletteMissing(const Core::PaletteDef& p) {
    return p.Id.empty() && p.SkyTopHex.empty() && p.SkyMidHex.empty() && p.SkyHorizonHex.empty() &&
           p.FogHex.empty() && p.SunHex.empty() && p.MarbleTopHex.empty() && p.VermilionWallHex.empty() &&
           p.ShadowWallHex.empty() && p.GoldTrimHex.empty() && p.EaveTealHex.empty() &&
           p.JadeAccentHex.empty();
}

float TangAtmosphereRig::SunHeightFor(Core::ArchTheme theme) {
    // The moon palace hangs its light a little higher, above the jade terraces.
    return theme == Core::ArchTheme::GuanghanWhiteJade ? 0.77f : 0.71f;
}

Color TangAtmosphereRig::EmberColorBFor(Core::ArchTheme theme) {
    switch (theme) {
    case Core::ArchTheme::DunhuangLotusArch:
        return {1.0f, 0.76f, 0.8f, 0.9f};
    case Core::ArchTheme::GuanghanWhiteJade:
        return {0.98f, 0.92f, 0.62f, 0.9f};
    default:
        return {1.0f, 0.94f, 0.78f, 0.88f};
    }
}

float TangAtmosphereRig::CelestialRingRadiusFor(Core::ArchTheme theme) {
    switch (theme) {
    case Core::ArchTheme::DamingSumeruImperial:
        return 4.2f;
    case Core::ArchTheme::YingxianStarBronze:
        return 3.6f;
    default:
        return 0.0f;
    }
}

glm::vec3 TangAtmosphereRig::LanternStartPosition(int i) {
    const float fi = static_cast<float>(i);
    const float x = (fi - 2.5f) * 2.25f + (i % 2 == 0 ? 0.35f : -0.35f);
    return {x, 2.1f * fi - 6.5f, 48.0f + 4.0f * static_cast<float>(i % 3)};
}

std::shared_ptr<Engine::Texture> TangAtmosphereRig::CreateSoftCircleTexture(int size) {
    if (size <= 0) {
        return nullptr;
    }
    // Distance from the first pixel centre to the middle, 15.5 for size 32, so the outermost rows
    // and columns fall exactly on the rim. It is 0 for size 1, where the division below is skipped
    // and the lone pixel stays opaque.
    const float a = (static_cast<float>(size) - 1.0f) * 0.5f;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u);
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            float d = 1.0f;
            if (a > 0.0f) {
                const float u = (static_cast<float>(j) - a) / a;
                const float v = (static_cast<float>(i) - a) / a;
                // Corners lie beyond the rim, at a distance of up to about 1.41, and the clamp
                // turns their negative result into full transparency.
                d = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
            }
            uint8_t* px = rgba.data() + (static_cast<size_t>(i) * static_cast<size_t>(size) + j) * 4u;
            px[0] = px[1] = px[2] = 255;
            // Squaring makes the edge fade out gently: halfway to the rim d is 0.5, which gives
            // 0.25 * 255 = 63.75, stored as 64.
            px[3] = static_cast<uint8_t>(std::lround(d * d * 255.0f));
        }
    }
    Engine::TextureOptions options;
    options.Mipmaps = false;
    // All pixels go in at once: one upload when the texture is first drawn.
    return Engine::Texture::FromPixels(size, size, std::move(rgba), options);
}

// ---- Set-up ----

Engine::Camera* TangAtmosphereRig::MainCam() const {
    return _mainCam.Get();
}

Engine::GameObject* TangAtmosphereRig::SkyQuad() const {
    return _skyQuad.IsNull() ? nullptr : GetScene().Get(_skyQuad);
}

void TangAtmosphereRig::Initialize(Engine::Camera* cam) {
    _mainCam = cam;
    if (cam == nullptr) {
        return;
    }
    cam->NearClip = NearClip;
    cam->FarClip = FarClip;
    cam->ClearColor = true;
    cam->BackgroundColor = ClearColor;
    cam->GetTransform().SetRotation(IsoRotation());

    _mythicAccentMat = CreateMaterialFor(Engine::ShaderRegistry::DefaultSprite);
    if (!_mythicAccentMat) {
        _mythicAccentMat = CreateMaterialFor(Engine::ShaderRegistry::DefaultDiffuse);
    }
    _softCircleTexture = CreateSoftCircleTexture(32);

    BuildSkyBackdrop(*cam);
    BuildClouds(*cam);
    BuildGoldenEmberParticles();
}

// Returns null when there is no engine or the shader is not registered; callers treat that as a
// part to leave out, not as an error.
std::shared_ptr<Engine::Material> TangAtmosphereRig::CreateMaterialFor(std::string_view shaderName) const {
    Engine::Engine* engine = GetEngine();
    if (engine == nullptr) {
        return nullptr;
    }
    std::shared_ptr<Engine::Shader> shader = engine->Shaders().Find(shaderName);
    if (!shader) {
        return nullptr;
    }
    auto material = Engine::Material::Create(std::move(shader));
    material->Name = std::string(shaderName);
    return material;
}

// Fetched on first use and then shared by the backdrop and all ribbons, which differ only in
// transform and material.
std::shared_ptr<Engine::Mesh> TangAtmosphereRig::QuadMesh() {
    if (!_quadMesh) {
        Engine::Engine* engine = GetEngine();
        _quadMesh = engine != nullptr ? engine->PrimitiveMesh(Engine::PrimitiveType::Quad)
                                      : Engine::Mesh::Create(Engine::Primitives::Quad());
    }
    return _quadMesh;
}

Engine::GameObject& TangAtmosphereRig::CreateQuadChild(std::string name, Engine::Camera& cam,
                                                       const std::shared_ptr<Engine::Material>& material) {
    // Objects are created in the camera's scene but later looked up through the rig's own
    // GetScene(), so camera and rig must belong to the same scene.
    Engine::GameObject& object = cam.GetScene().CreateObject(std::move(name), &cam.GetTransform());
    object.AddComponent<Engine::MeshRenderer>(QuadMesh(), material);
    return object;
}

void TangAtmosphereRig::BuildSkyBackdrop(Engine::Camera& cam) {
    _skyMat = CreateMaterialFor(SkyShaderName);
    if (!_skyMat) {
        return; // no shader, no backdrop: the camera's clear colour shows instead
    }
    Engine::GameObject& quad = CreateQuadChild("DuskSkyBackdrop", cam, _skyMat);
    quad.GetTransform().SetLocalPosition({0.0f, 0.0f, BackdropDepth});
    // The identity rotation (w comes first) keeps the quad square to the view, since its parent is
    // the camera.
    quad.GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    _skyQuad = quad.Handle();
}

void TangAtmosphereRig::BuildClouds(Engine::Camera& cam) {
    _cloudMat = CreateMaterialFor(CloudShaderName);
    if (!_cloudMat) {
        return;
    }
    for (int i = 0; i < CloudCount; ++i) {
        const float fi = static_cast<float>(i);
        const float m = static_cast<float>(i % 3) * 2.2f;
        Engine::GameObject& quad = CreateQuadChild("CloudRibbon_" + std::to_string(i), cam, _cloudMat);
        // Columns run from x -8.5 to 8.5 in steps of 3.4, and the height cycles through -6.5, -4.3
        // and -2.1. Depths 58 to 68 differ for each ribbon, so overlapping ones do not share a
        // plane, and all stay in front of the backdrop at 90.
        quad.GetTransform().SetLocalPosition({(fi - 2.5f) * 3.4f, m - 6.5f, 58.0f + 2.0f * fi});
        quad.GetTransform().SetLocalScale({m + 7.2f, 1.4f + 0.6f * static_cast<float>(i % 2), 1.0f});
        // Speeds cycle through 0.14, 0.21 and 0.28, so the ribbons drift apart instead of moving
        // as one block. The list is appended to, which is why set-up must run only once.
        _clouds.push_back({quad.Handle(), 0.14f + 0.07f * static_cast<float>(i % 3)});
    }
}

// ---- Per level ----

void TangAtmosphereRig::ApplyLevelAtmosphere(const Core::LevelDefinition* level) {
    if (level == nullptr || IsPaletteMissing(level->Palette)) {
        return;
    }
    const FramingBounds bounds = ComputeFramingBounds(*level);
    _boundsHalfW = bounds.HalfWidth;
    _boundsHalfH = bounds.HalfHeight;
    if (Engine::Camera* cam = MainCam()) {
        // Whatever turned the camera in between, the puzzles only work under the exact isometric view.
        cam->GetTransform().SetRotation(IsoRotation());
        cam->GetTransform().SetPosition(CameraPositionFor(bounds));
    }
    _targetOrthoSize = level->CameraOrthoSize;

    if (_skyMat) {
        ApplySkyColors(*level);
    }
    if (_cloudMat) {
        ApplyCloudColor(*level);
    }
    ApplyEmberColors(*level);
    RebuildChapterMythic3DElements(*level);
    UpdateCameraFraming();
}

void TangAtmosphereRig::ApplySkyColors(const Core::LevelDefinition& level) {
    const Core::PaletteDef& palette = level.Palette;
    const Color skyTop = ParseColor(palette.SkyTopHex, SkyTopFallback);
    const Color skyMid = ParseColor(palette.SkyMidHex, SkyMidFallback);
    const Color horizon = ParseColor(palette.SkyHorizonHex, HorizonFallback);
    const Color gold = ParseColor(palette.GoldTrimHex, GoldFallback);

    // The picture comes from its decoder; until it is ready the painted sky shows.
    _pendingBackdrop.clear();
    std::optional<std::shared_ptr<Engine::Texture>> picture;
    Engine::Engine* engine = GetEngine();
    if (engine != nullptr && _backdrop != level.BackdropResource) {
        // The last chapter's picture is not kept for a return: the loader holds this one and the next.
        engine->Pictures().Release(_backdrop);
    }
    _backdrop = level.BackdropResource;
    if (!level.BackdropResource.empty()) {
        if (engine != nullptr) {
            picture = engine->Pictures().Request(level.BackdropResource);
            if (!picture) {
                _pendingBackdrop = level.BackdropResource;
            }
        }
    }
    ApplyBackdropPicture(picture ? *picture : nullptr);
    _skyMat->SetColor("_CenterVeilColor", glm::mix(skyMid, skyTop, 0.45f));
    _skyMat->SetColor("_SkyTop", skyTop);
    _skyMat->SetColor("_SkyMid", skyMid);
    _skyMat->SetColor("_SkyHorizon", horizon);
    _skyMat->SetColor("_SunColor", ParseColor(palette.SunHex, SunFallback));
    _skyMat->SetColor("_GoldRim", gold);
    _skyMat->SetVector("_SunPos", {0.5f, SunHeightFor(level.ArchitectureTheme), SunRadius, 0.0f});
}

void TangAtmosphereRig::ApplyBackdropPicture(const std::shared_ptr<Engine::Texture>& picture) {
    if (picture) {
        picture->SetWrap(Engine::TextureWrap::Clamp);
        const int h = picture->Height();
        _skyMat->SetTexture("_MainTex", picture);
        _skyMat->SetFloat("_UseTexture", 1.0f);
        _skyMat->SetFloat("_TexAspect",
                          static_cast<float>(picture->Width()) / static_cast<float>(h < 2 ? 1 : h));
        _skyMat->SetFloat("_CloudAlpha", CloudAlphaPicture);
        _skyMat->SetFloat("_CenterVeilStrength", CenterVeilPicture);
    } else {
        // The veil strength stays as it was: a picture chapter's calmer centre carries over.
        _skyMat->SetFloat("_UseTexture", 0.0f);
        _skyMat->SetFloat("_CloudAlpha", CloudAlphaPainted);
    }
}

void TangAtmosphereRig::UpdatePendingBackdrop() {
    if (_pendingBackdrop.empty() || !_skyMat) {
        return;
    }
    Engine::Engine* engine = GetEngine();
    if (engine == nullptr) {
        return;
    }
    if (auto picture = engine->Pictures().Request(_pendingBackdrop)) {
        _pendingBackdrop.clear();
        ApplyBackdropPicture(*picture);
    }
}

void TangAtmosphereRig::PrefetchBackdrop(const Core::LevelDefinition* level) {
    Engine::Engine* engine = GetEngine();
    if (level != nullptr && engine != nullptr) {
        engine->Pictures().Prefetch(level->BackdropResource);
    }
}

void TangAtmosphereRig::ApplyCloudColor(const Core::LevelDefinition& level) {
    Color tint = ParseColor(level.Palette.SkyHorizonHex, CloudTintFallback);
    // Replaces whatever alpha the palette colour had, so its opacity never reaches the ribbons.
    tint.a = CloudRibbonAlpha;
    _cloudMat->SetColor("_Color", tint);
}

// ---- Embers and set-pieces ----

Engine::ParticleSystem* TangAtmosphereRig::EmberParticles() const {
    return _emberParticles.Get();
}

Engine::GameObject* TangAtmosphereRig::MythicFxRoot() const {
    return _mythicFxRoot.IsNull() ? nullptr : GetScene().Get(_mythicFxRoot);
}

Engine::GameObject* TangAtmosphereRig::CelestialHaloRing() const {
    return _celestialHaloRing.IsNull() ? nullptr : GetScene().Get(_celestialHaloRing);
}

void TangAtmosphereRig::BuildGoldenEmberParticles() {
    Engine::Camera* cam = MainCam();
    if (cam == nullptr || _emberParticles) {
        return;
    }
    Engine::GameObject& object = GetScene().CreateObject("TwilightGoldenEmbers", &cam->GetTransform());
    object.GetTransform().SetLocalPosition({0.0f, -6.0f, 22.0f});
    auto& ps = object.AddComponent<Engine::ParticleSystem>();
    ps.Main.Looping = true;
    ps.Main.StartLifetime = 9.0f;
    ps.Main.StartSpeed = 0.55f;
    ps.Main.StartSize = {0.06f, 0.14f};
    ps.Main.MaxParticles = 75;
    ps.Main.Space = Engine::SimulationSpace::Local; // the field travels with the camera
    ps.Emission.RateOverTime = 8.0f;
    ps.Shape.Shape = Engine::EmitterShape::Box;
    ps.Shape.BoxScale = {14.0f, 14.0f, 4.0f};
    ps.VelocityOverLifetime.Enabled = true;
    ps.VelocityOverLifetime.X = {-0.12f, 0.18f};
    ps.VelocityOverLifetime.Y = {0.28f, 0.55f};
    ps.VelocityOverLifetime.Z = {-0.04f, 0.04f};
    ps.ColorOverLifetime.Enabled = true;
    ps.ColorOverLifetime.Color.ColorKeys = {{glm::vec3(1.0f), 0.0f}, {glm::vec3(1.0f, 0.88f, 0.55f), 1.0f}};
    ps.ColorOverLifetime.Color.AlphaKeys = {{0.0f, 0.0f}, {0.85f, 0.25f}, {0.65f, 0.75f}, {0.0f, 1.0f}};
    // Without the sprite shader the emitter stays, but with no material it is never drawn.
    _emberMaterial = CreateMaterialFor(Engine::ShaderRegistry::DefaultSprite);
    if (_emberMaterial) {
        _emberMaterial->Name = "TwilightGoldenEmbers";
        _emberMaterial->SetMainColor(EmberMaterialColor);
        _emberMaterial->SetMainTexture(_softCircleTexture);
    }
    ps.SetMaterial(_emberMaterial);
    _emberParticles = &ps;
}

void TangAtmosphereRig::ApplyEmberColors(const Core::LevelDefinition& level) {
    if (Engine::ParticleSystem* ps = EmberParticles()) {
        ps->Main.StartColor = Engine::MinMaxColor(ParseColor(level.Palette.GoldTrimHex, EmberGoldFallback),
                                                  EmberColorBFor(level.ArchitectureTheme));
    }
}

std::shared_ptr<Engine::Material> TangAtmosphereRig::CreateMythicMaterial() {
    if (!_mythicAccentMat) {
        return nullptr;
    }
    auto material = Engine::Material::CopyOf(*_mythicAccentMat);
    _mythicMaterials.push_back(material);
    return material;
}

void TangAtmosphereRig::RebuildChapterMythic3DElements(const Core::LevelDefinition& level) {
    ReleaseMythicElements();
    _skyLanterns.clear();
    _celestialHaloRing = {};
    Engine::Camera* cam = MainCam();
    if (cam == nullptr) {
        return;
    }
    Engine::GameObject& root = GetScene().CreateObject("Mythic3DElements", &cam->GetTransform());
    _mythicFxRoot = root.Handle();
    const Color gold = ParseColor(level.Palette.GoldTrimHex, MythicGoldFallback);
    const Color jade = ParseColor(level.Palette.JadeAccentHex, MythicJadeFallback);
    for (int i = 0; i < LanternCount; ++i) {
        const glm::vec3 pos = LanternStartPosition(i);
        const Color glow = i % 2 == 0 ? gold : Color(1.0f, 0.78f, 0.46f, 1.0f);
        Engine::Transform* lantern = CreateSkyLantern3D(pos, glow);
        _skyLanterns.push_back({lantern->Owner().Handle(), 0.22f + 0.07f * static_cast<float>(i % 3),
                                1.4f * static_cast<float>(i), pos.x});
    }
    const float radius = CelestialRingRadiusFor(level.ArchitectureTheme);
    if (radius > 0.0f) {
        const Color col = level.ArchitectureTheme == Core::ArchTheme::YingxianStarBronze
                              ? glm::mix(gold, jade, 0.35f)
                              : gold;
        _celestialHaloRing = CreateCelestialRing3D({0.0f, 5.2f, 66.0f}, radius, col)->Owner().Handle();
    }
}

Engine::Transform* TangAtmosphereRig::CreateSkyLantern3D(glm::vec3 localPos, Color glowCol) {
    Engine::GameObject* root = MythicFxRoot();
    if (root == nullptr) {
        return nullptr;
    }
    Engine::GameObject& lantern = GetScene().CreateObject("TangSkyLantern", &root->GetTransform());
    lantern.GetTransform().SetLocalPosition(localPos);
    const auto part = [&](const char* name, glm::vec3 pos, glm::vec3 scale, Color color) {
        auto material = CreateMythicMaterial();
        if (material) {
            material->SetMainColor(color);
            material->SetMainTexture(_softCircleTexture);
        }
        Engine::GameObject& quad = GetScene().CreateObject(name, &lantern.GetTransform());
        quad.GetTransform().SetLocalPosition(pos);
        quad.GetTransform().SetLocalScale(scale);
        quad.AddComponent<Engine::MeshRenderer>(QuadMesh(), material);
    };
    part("LanternBody", {0.0f, 0.0f, 0.0f}, {0.32f, 0.38f, 1.0f}, {glowCol.r, glowCol.g, glowCol.b, 0.8f});
    part("LanternGlow", {0.0f, 0.0f, 0.1f}, {0.88f, 0.88f, 1.0f}, {1.0f, 0.86f, 0.5f, 0.28f});
    return &lantern.GetTransform();
}

Engine::Transform* TangAtmosphereRig::CreateCelestialRing3D(glm::vec3 localPos, float radius, Color col) {
    Engine::GameObject* root = MythicFxRoot();
    if (root == nullptr) {
        return nullptr;
    }
    Engine::GameObject& ring = GetScene().CreateObject("CelestialArmillaryHalo", &root->GetTransform());
    ring.GetTransform().SetLocalPosition(localPos);
    auto& line = ring.AddComponent<Engine::LineRenderer>();
    line.UseWorldSpace = false;
    line.Loop = true;
    line.StartWidth = line.EndWidth = 0.045f;
    line.StartColor = line.EndColor = Color(col.r, col.g, col.b, 0.34f);
    line.SetMaterial(CreateMythicMaterial());
    line.SetPositionCount(HaloPoints);
    for (int k = 0; k < HaloPoints; ++k) {
        const float theta =
            static_cast<float>(k) / static_cast<float>(HaloPoints) * 2.0f * std::numbers::pi_v<float>;
        line.SetPosition(static_cast<size_t>(k), {radius * std::cos(theta), radius * std::sin(theta), 0.0f});
    }
    return &ring.GetTransform();
}

void TangAtmosphereRig::ReleaseMythicElements() {
    if (Engine::GameObject* root = MythicFxRoot()) {
        root->SetActive(false);
    }
    ReleaseGenerated(_mythicFxRoot);
    for (auto& material : _mythicMaterials) {
        ReleaseGenerated(material);
    }
    _mythicMaterials.clear();
}

void TangAtmosphereRig::UpdateMythicElements(float deltaTime) {
    const float t = static_cast<float>(GetScene().GetTime().GameTime);
    for (const SkyLantern& lantern : _skyLanterns) {
        Engine::GameObject* object = GetScene().Get(lantern.Object);
        if (object == nullptr) {
            continue;
        }
        glm::vec3 p = object->GetTransform().LocalPosition();
        p.y += lantern.RiseSpeed * deltaTime;
        if (p.y > LanternTopY) {
            p.y = LanternRestartY;
        }
        p.x = lantern.BaseX + 0.35f * std::sin(lantern.Phase + 0.7f * t);
        object->GetTransform().SetLocalPosition(p);
    }
    if (Engine::GameObject* ring = CelestialHaloRing()) {
        Engine::Transform& tr = ring->GetTransform();
        tr.SetLocalRotation(tr.LocalRotation() *
                            glm::angleAxis(glm::radians(HaloTurnDegPerSec * deltaTime), glm::vec3(0, 0, 1)));
    }
}

// ---- Per frame ----

void TangAtmosphereRig::UpdateCameraFraming() {
    Engine::Camera* cam = MainCam();
    if (cam == nullptr) {
        return;
    }
    const float aspect = ClampAspect(cam->Aspect());
    cam->OrthographicSize = ComputeOrthoSize(_targetOrthoSize, _boundsHalfW, _boundsHalfH, aspect);
    if (Engine::GameObject* quad = SkyQuad()) {
        // At size 8 the quad is 2.04 * 8 = 16.32 high and, at aspect 1.6, about 26.1 wide. It has
        // to be rescaled whenever the zoom changes, as being a child of the camera does not resize
        // it.
        const float s = BackdropOverfill * cam->OrthographicSize;
        quad->GetTransform().SetLocalScale({aspect * s, s, 1.0f});
    }
    if (_skyMat) {
        _skyMat->SetFloat("_ViewportAspect", aspect);
    }
}

void TangAtmosphereRig::UpdateClouds(float deltaTime) {
    for (const CloudRibbon& cloud : _clouds) {
        Engine::GameObject* object = GetScene().Get(cloud.Object);
        if (object == nullptr) {
            continue;
        }
        glm::vec3 p = object->GetTransform().LocalPosition();
        p.x += deltaTime * cloud.Speed;
        // Any overshoot is dropped and the ribbon restarts at exactly -14; at speed 0.14 the 28
        // units across take 200 seconds.
        if (p.x > CloudWrapX) {
            p.x = -CloudWrapX;
        }
        object->GetTransform().SetLocalPosition(p);
    }
}

void TangAtmosphereRig::Update(float deltaTime) {
    UpdatePendingBackdrop();
    UpdateCameraFraming();
    UpdateClouds(deltaTime);
    UpdateMythicElements(deltaTime);
}

// ---- Release ----

void TangAtmosphereRig::ReleaseGenerated(Engine::GameObjectHandle& object) {
    // An object that is already gone is simply skipped, and the handle is cleared in either case,
    // so a repeated call finds nothing left to destroy.
    if (Engine::GameObject* live = GetScene().Get(object)) {
        GetScene().Destroy(*live);
    }
    object = {};
}

void TangAtmosphereRig::OnDestroy() {
    // The backdrop and the ribbons hang under the camera, which outlives the rig; a rig made again in the
    // same scene would otherwise stack a second backdrop on the first, fighting for the same depth.
    ReleaseGenerated(_skyQuad);
    for (CloudRibbon& cloud : _clouds) {
        ReleaseGenerated(cloud.Object);
    }
    _clouds.clear();
    ReleaseMythicElements();
    _skyLanterns.clear();
    _celestialHaloRing = {};
    if (Engine::ParticleSystem* embers = EmberParticles()) {
        Engine::GameObjectHandle handle = embers->Owner().Handle();
        ReleaseGenerated(handle);
    }
    _emberParticles.Reset();
    ReleaseGenerated(_skyMat);
    ReleaseGenerated(_cloudMat);
    ReleaseGenerated(_mythicAccentMat);
    ReleaseGenerated(_emberMaterial);
    ReleaseGenerated(_softCircleTexture);
}

} // namespace Qiluan::Visuals

#include "visuals/TangAtmosphereRig.h"
#include "visuals/CoreToScene.h"

#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleState.h"
#include "core/TangPaletteUtil.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/Primitives.h"
#include "engine/Resources.h"
#include "engine/ShaderRegistry.h"
#include "engine/Texture.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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
constexpr Rgba CloudTintFallback{0.95f, 0.72f, 0.56f, 1.0f};

constexpr float CloudAlphaPainted = 0.24f; // painted sky: its own cloud bands carry the mood
constexpr float CloudAlphaPicture = 0.08f; // a picture has its own clouds; only a hint on top
constexpr float CenterVeilPicture = 0.09f;
constexpr float CloudRibbonAlpha = 0.16f;
constexpr float SunRadius = 0.105f;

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

glm::vec3 TangAtmosphereRig::IsoUp() {
    const float r = 1.0f / std::sqrt(6.0f);
    return {r, 2.0f * r, r};
}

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

glm::vec3 TangAtmosphereRig::CameraPositionFor(const FramingBounds& bounds) {
    return IsoRight() * bounds.CenterX + IsoUp() * (bounds.CenterY - FramingLiftY) -
           IsoForward() * CameraBackOff;
}

float TangAtmosphereRig::ComputeOrthoSize(float targetOrthoSize, float boundsHalfW, float boundsHalfH,
                                          float aspect) {
    const float a = ClampAspect(aspect);
    return std::max({targetOrthoSize, boundsHalfW / a, boundsHalfH});
}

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

std::shared_ptr<Engine::Texture> TangAtmosphereRig::CreateSoftCircleTexture(int size) {
    if (size <= 0) {
        return nullptr;
    }
    const float a = (static_cast<float>(size) - 1.0f) * 0.5f;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u);
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            float d = 1.0f;
            if (a > 0.0f) {
                const float u = (static_cast<float>(j) - a) / a;
                const float v = (static_cast<float>(i) - a) / a;
                d = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
            }
            uint8_t* px = rgba.data() + (static_cast<size_t>(i) * static_cast<size_t>(size) + j) * 4u;
            px[0] = px[1] = px[2] = 255;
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
}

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
        quad.GetTransform().SetLocalPosition({(fi - 2.5f) * 3.4f, m - 6.5f, 58.0f + 2.0f * fi});
        quad.GetTransform().SetLocalScale({m + 7.2f, 1.4f + 0.6f * static_cast<float>(i % 2), 1.0f});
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
    // Ember colours and the chapter's set-pieces belong here too, so that the framing below sees them.
    UpdateCameraFraming();
}

void TangAtmosphereRig::ApplySkyColors(const Core::LevelDefinition& level) {
    const Core::PaletteDef& palette = level.Palette;
    const Color skyTop = ParseColor(palette.SkyTopHex, SkyTopFallback);
    const Color skyMid = ParseColor(palette.SkyMidHex, SkyMidFallback);
    const Color horizon = ParseColor(palette.SkyHorizonHex, HorizonFallback);
    const Color gold = ParseColor(palette.GoldTrimHex, GoldFallback);

    std::shared_ptr<Engine::Texture> picture;
    if (!level.BackdropResource.empty()) {
        if (Engine::Engine* engine = GetEngine()) {
            picture = engine->GetResources().LoadTexture(level.BackdropResource);
        }
    }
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
    _skyMat->SetColor("_CenterVeilColor", glm::mix(skyMid, skyTop, 0.45f));
    _skyMat->SetColor("_SkyTop", skyTop);
    _skyMat->SetColor("_SkyMid", skyMid);
    _skyMat->SetColor("_SkyHorizon", horizon);
    _skyMat->SetColor("_SunColor", ParseColor(palette.SunHex, SunFallback));
    _skyMat->SetColor("_GoldRim", gold);
    _skyMat->SetVector("_SunPos", {0.5f, SunHeightFor(level.ArchitectureTheme), SunRadius, 0.0f});
}

void TangAtmosphereRig::ApplyCloudColor(const Core::LevelDefinition& level) {
    Color tint = ParseColor(level.Palette.SkyHorizonHex, CloudTintFallback);
    tint.a = CloudRibbonAlpha;
    _cloudMat->SetColor("_Color", tint);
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
        if (p.x > CloudWrapX) {
            p.x = -CloudWrapX;
        }
        object->GetTransform().SetLocalPosition(p);
    }
}

void TangAtmosphereRig::Update(float deltaTime) {
    UpdateCameraFraming();
    UpdateClouds(deltaTime);
}

// ---- Release ----

void TangAtmosphereRig::ReleaseGenerated(Engine::GameObjectHandle& object) {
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
    ReleaseGenerated(_mythicFxRoot);
    for (auto& material : _mythicMaterials) {
        ReleaseGenerated(material);
    }
    _mythicMaterials.clear();
    ReleaseGenerated(_skyMat);
    ReleaseGenerated(_cloudMat);
    ReleaseGenerated(_mythicAccentMat);
    ReleaseGenerated(_emberMaterial);
    ReleaseGenerated(_softCircleTexture);
}

} // namespace Qiluan::Visuals

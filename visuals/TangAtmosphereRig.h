// The isometric main camera and everything drawn behind the palace: per-level framing, the dusk sky
// backdrop and six drifting cloud ribbons. Owns and releases the materials and textures it makes.
#pragma once

#include "core/LevelDefinition.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Scene.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {
class Camera;
class Material;
class Mesh;
class ParticleSystem;
class Texture;
} // namespace Qiluan::Engine

namespace Qiluan::Visuals {

// Screen-space extent of a level's tiles as the isometric camera sees them, margins included.
struct FramingBounds {
    float HalfWidth = 0.0f;  // half of (max − min) along the camera's right vector, plus margin
    float HalfHeight = 0.0f; // half of (max − min) along the camera's up vector, plus margin
    float CenterX = 0.0f;    // midpoint along the right vector
    float CenterY = 0.0f;    // midpoint along the up vector
};

// One sky lantern: its scene object (under the set-piece root), its rise speed, sway phase and sway centre.
struct SkyLantern {
    Engine::GameObjectHandle Object;
    float RiseSpeed = 0.0f; // units per second upwards
    float Phase = 0.0f;     // radians, offsets the sway
    float BaseX = 0.0f;     // centre of the sideways sway
};

// One cloud ribbon: its scene object (a child of the camera) and its sideways drift in units per second.
struct CloudRibbon {
    Engine::GameObjectHandle Object;
    float Speed = 0.0f;
};

class TangAtmosphereRig : public Engine::Component {
public:
    // The true isometric pitch, atan(1/√2), and the yaw that lines the camera up with the lattice's
    // (1, −1, 1) view ray; the optical bridges only connect on screen under exactly this view.
    static constexpr float IsoPitchDeg = 35.26439f;
    static constexpr float IsoYawDeg = 45.0f;

    static constexpr float NearClip = -40.0f; // negative: the view volume starts behind the camera
    static constexpr float FarClip = 120.0f;
    static constexpr Engine::Color ClearColor{0.11f, 0.13f, 0.24f, 1.0f};

    static constexpr float DefaultOrthoSize = 8.0f;
    static constexpr float DefaultBoundsHalfW = 6.4f;
    static constexpr float DefaultBoundsHalfH = 7.6f;
    static constexpr float FramingMarginX = 1.55f;
    static constexpr float FramingMarginY = 3.1f;    // room above for roofs and below for substructures
    static constexpr float FramingLiftY = 0.15f;     // the camera sits a little below the tiles' centre
    static constexpr float CameraBackOff = 28.0f;    // distance back along the view ray
    static constexpr float MinAspect = 0.35f;        // narrower screens are framed as if this wide
    static constexpr float BackdropOverfill = 2.04f; // 2 × half-height plus 2 % so no edge ever shows
    static constexpr float BackdropDepth = 90.0f;

    static constexpr int CloudCount = 6;
    static constexpr float CloudWrapX = 14.0f;

    static constexpr int LanternCount = 6;
    static constexpr float LanternTopY = 10.5f;
    static constexpr float LanternRestartY = -9.5f;
    static constexpr int HaloPoints = 48;
    static constexpr float HaloTurnDegPerSec = 4.5f;

    static constexpr std::string_view SkyShaderName = "Qiluan/DuskSkyBackdrop";
    static constexpr std::string_view CloudShaderName = "Qiluan/TangCloudMist";

    TangAtmosphereRig() = default;

    // Takes over the camera: isometric pose, clipping, clear colour; then builds the sky and clouds.
    // Runs once, right after the component is attached. A null camera leaves the rig inert.
    void Initialize(Engine::Camera* cam);
    void Initialize(Engine::Camera& cam) { Initialize(&cam); }

    // Frames the level's initial tiles and paints the sky and clouds from its palette. A null level, or one
    // whose palette carries no data at all, changes nothing.
    void ApplyLevelAtmosphere(const Core::LevelDefinition* level);
    void ApplyLevelAtmosphere(const Core::LevelDefinition& level) { ApplyLevelAtmosphere(&level); }

    // Starts decoding the backdrop of the chapter likely to come next (the one after the chapter in play),
    // so that switching to it shows its picture at once. Null does nothing.
    void PrefetchBackdrop(const Core::LevelDefinition* level);
    // The backdrop picture still being decoded (the painted sky shows meanwhile); empty when none is.
    const std::string& PendingBackdrop() const { return _pendingBackdrop; }

    // Orthographic size from the level's bounds and the screen's aspect, backdrop size to match.
    void UpdateCameraFraming();

    void Update(float deltaTime) override;
    void OnDestroy() override;

    // The main camera, or null before Initialize or once it has been destroyed.
    Engine::Camera* MainCam() const;

    // ---- Pure rules of the framing ----
    static glm::quat IsoRotation();
    // The camera's axes under IsoRotation, written out exactly.
    static glm::vec3 IsoRight();
    static glm::vec3 IsoUp();
    static glm::vec3 IsoForward();
    // Bounds of every node's world position in the level's initial state; a level without nodes yields
    // zero extents around the origin, so its own orthographic size is used unchanged.
    static FramingBounds ComputeFramingBounds(const Core::LevelDefinition& level);
    // Where the camera stands for those bounds.
    static glm::vec3 CameraPositionFor(const FramingBounds& bounds);
    static float ClampAspect(float aspect) { return aspect < MinAspect ? MinAspect : aspect; }
    // The largest of the requested size, the half-width over the (clamped) aspect and the half-height.
    static float ComputeOrthoSize(float targetOrthoSize, float boundsHalfW, float boundsHalfH, float aspect);
    // A palette whose id and colours are all empty counts as no palette.
    static bool IsPaletteMissing(const Core::PaletteDef& palette);
    // Sun height on the backdrop (fraction of the screen from the bottom) for a theme.
    static float SunHeightFor(Core::ArchTheme theme);

    // Second ember start colour for a theme (the first is the palette's gold).
    static Engine::Color EmberColorBFor(Core::ArchTheme theme);
    // Celestial ring radius for a theme; 0 for the themes that have none.
    static float CelestialRingRadiusFor(Core::ArchTheme theme);
    // Local position of lantern i under the set-piece root.
    static glm::vec3 LanternStartPosition(int i);

    // ---- Embers and set-pieces ----
    // The ember field under the camera (made once, from Initialize).
    void BuildGoldenEmberParticles();
    // Releases the previous level's lanterns and ring and builds this level's.
    void RebuildChapterMythic3DElements(const Core::LevelDefinition& level);
    Engine::Transform* CreateSkyLantern3D(glm::vec3 localPos, Engine::Color glowCol);
    Engine::Transform* CreateCelestialRing3D(glm::vec3 localPos, float radius, Engine::Color col);
    std::shared_ptr<Engine::Material> CreateMythicMaterial();
    void ReleaseMythicElements();

    // A size × size white disc whose alpha falls off as the square of the distance to the rim.
    static std::shared_ptr<Engine::Texture> CreateSoftCircleTexture(int size);

    // ---- Read-back (the controller, the capture tools and tests) ----
    const std::shared_ptr<Engine::Material>& SkyMaterial() const { return _skyMat; }
    const std::shared_ptr<Engine::Material>& CloudMaterial() const { return _cloudMat; }
    const std::shared_ptr<Engine::Material>& MythicAccentMaterial() const { return _mythicAccentMat; }
    const std::shared_ptr<Engine::Texture>& SoftCircleTexture() const { return _softCircleTexture; }
    // The backdrop quad, or null when there is none.
    Engine::GameObject* SkyQuad() const;
    const std::vector<CloudRibbon>& Clouds() const { return _clouds; }
    Engine::ParticleSystem* EmberParticles() const;
    const std::shared_ptr<Engine::Material>& EmberMaterial() const { return _emberMaterial; }
    Engine::GameObject* MythicFxRoot() const;
    const std::vector<SkyLantern>& SkyLanterns() const { return _skyLanterns; }
    // The celestial ring, or null in the themes without one.
    Engine::GameObject* CelestialHaloRing() const;
    size_t MythicMaterialCount() const { return _mythicMaterials.size(); }
    float TargetOrthoSize() const { return _targetOrthoSize; }
    float BoundsHalfW() const { return _boundsHalfW; }
    float BoundsHalfH() const { return _boundsHalfH; }

private:
    void BuildSkyBackdrop(Engine::Camera& cam);
    void BuildClouds(Engine::Camera& cam);
    void ApplySkyColors(const Core::LevelDefinition& level);
    void ApplyCloudColor(const Core::LevelDefinition& level);
    // The picture on the sky (null: the painted sky alone).
    void ApplyBackdropPicture(const std::shared_ptr<Engine::Texture>& picture);
    void UpdatePendingBackdrop();
    void UpdateClouds(float deltaTime);
    void UpdateMythicElements(float deltaTime);
    void ApplyEmberColors(const Core::LevelDefinition& level);
    std::shared_ptr<Engine::Material> CreateMaterialFor(std::string_view shaderName) const;
    std::shared_ptr<Engine::Mesh> QuadMesh();
    Engine::GameObject& CreateQuadChild(std::string name, Engine::Camera& cam,
                                        const std::shared_ptr<Engine::Material>& material);

    // Drops the rig's hold on a generated asset; whatever still draws with it keeps it until it goes.
    template <class T>
    static void ReleaseGenerated(std::shared_ptr<T>& asset) {
        asset.reset();
    }
    // Scene objects go at the end of the frame, like every other destruction in the scene.
    void ReleaseGenerated(Engine::GameObjectHandle& object);

    Engine::ComponentRef<Engine::Camera> _mainCam;
    std::shared_ptr<Engine::Material> _skyMat;
    std::shared_ptr<Engine::Material> _cloudMat;
    std::shared_ptr<Engine::Material> _mythicAccentMat;
    std::shared_ptr<Engine::Material> _emberMaterial; // null when the sprite shader is missing
    std::shared_ptr<Engine::Texture> _softCircleTexture;
    std::shared_ptr<Engine::Mesh> _quadMesh;
    Engine::GameObjectHandle _skyQuad;
    Engine::GameObjectHandle _mythicFxRoot;
    std::vector<std::shared_ptr<Engine::Material>> _mythicMaterials;
    std::vector<CloudRibbon> _clouds;
    std::vector<SkyLantern> _skyLanterns;
    Engine::GameObjectHandle _celestialHaloRing;
    Engine::ComponentRef<Engine::ParticleSystem> _emberParticles;
    std::string _backdrop;        // the chapter's picture resource, shown or on its way
    std::string _pendingBackdrop; // the same while it is on its way
    float _targetOrthoSize = DefaultOrthoSize;
    float _boundsHalfW = DefaultBoundsHalfW;
    float _boundsHalfH = DefaultBoundsHalfH;
};

} // namespace Qiluan::Visuals

// The effects of one chapter's world: one call per game event composing lotus rings, light pillars and
// rising motes into a small celebration, plus two persistent pieces, the protagonist's starlight trail and
// the guidance beacon. A plain object (not a component) made with each world and disposed with it; it owns
// the generated textures and materials every piece shares.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ParticleSystem.h"
#include "engine/Primitives.h"
#include "engine/Scene.h"

#include <memory>
#include <random>
#include <vector>

namespace Qiluan::Engine {
class Material;
class Mesh;
class Renderer;
class Texture;
} // namespace Qiluan::Engine

namespace Qiluan::Visuals {

class TangInteractiveVfx {
public:
    static constexpr int SoftGlowSize = 64;
    static constexpr int LotusRingSize = 128;
    static constexpr float TrailRateIdle = 6.0f;
    static constexpr float TrailRateMoving = 26.0f;
    static constexpr float TrailRateInitial = 7.0f;

    // Everything spawned hangs below `worldRoot`; the textures and materials are made here.
    explicit TangInteractiveVfx(Engine::Transform& worldRoot);
    TangInteractiveVfx(const TangInteractiveVfx&) = delete;
    TangInteractiveVfx& operator=(const TangInteractiveVfx&) = delete;
    ~TangInteractiveVfx();

    // Drops every owned texture and material and forgets the trail and the beacon (their objects go with the
    // world root). Renderers still drawing this frame hold their own references, so nothing they use is freed
    // under them; the last one to go frees the asset.
    void DisposeAll();

    void AttachRibbonStarlightTrail(Engine::Transform& protagonist, Engine::Color gold, Engine::Color jade);
    void SetHeroMovingState(bool isMoving);

    void SpawnFootstepLotus(glm::vec3 worldPos, Engine::Color jade, Engine::Color gold);
    void SpawnOpticalCrossingBurst(glm::vec3 seamPos, Engine::Color gold, Engine::Color jade);
    void SpawnOpticalAlignResonance(glm::vec3 seamPos, Engine::Color gold, Engine::Color jade);
    void SpawnSealLightPillar(glm::vec3 worldPos, Engine::Color pillarCol, bool isAltarSeal);
    void SpawnMechanismPulse(glm::vec3 pivotPos, Engine::Color jade, Engine::Color gold);
    void SpawnPortalVortex(glm::vec3 entryPos, glm::vec3 exitPos, Engine::Color jade);
    void SpawnVictoryLotusBloom(glm::vec3 altarPos, Engine::Color gold, Engine::Color jade);

    void SetGuidanceBeacon(bool active, glm::vec3 worldPos, bool isMechanism, int deltaDir,
                           Engine::Color gold, Engine::Color jade);
    // The drag a step asks for, drawn on the beacon as an arrow in `color` that runs `along` (scene units,
    // in the screen plane) with its barbs spread `across`; hidden with `show` false or with the beacon.
    void SetBeaconDragArrow(bool show, glm::vec3 along, glm::vec3 across, Engine::Color color);
    bool IsBeaconDragArrowShown() const;
    // `time`: seconds since start; animates the rings and the jewel while the beacon is shown.
    void TickBeacon(float time);

    // The building blocks of the composite effects, public for the gallery and the tests.
    void SpawnExpandingRing(glm::vec3 pos, float startScale, float endScale, float duration,
                            Engine::Color color, float spinSpeed);
    void SpawnRisingMotes(glm::vec3 origin, int count, float radius, float riseHeight, float duration,
                          Engine::Color colA, Engine::Color colB);

    // ---- Read-back ----
    bool IsBeaconActive() const;
    Engine::GameObject* BeaconRoot() const;
    int BeaconSpinSign() const { return _beaconSpinSign; }
    bool BeaconIsMechanism() const { return _beaconIsMech; }
    Engine::ParticleSystem* RibbonTrail() const { return _ribbonTrailPs.Get(); }
    const std::shared_ptr<Engine::Material>& AdditiveMaterial() const { return _additiveMat; }
    const std::shared_ptr<Engine::Material>& AlphaMaterial() const { return _alphaMat; }
    const std::shared_ptr<Engine::Texture>& SoftGlowTexture() const { return _softGlowTex; }
    const std::shared_ptr<Engine::Texture>& RingTexture() const { return _ringTex; }
    size_t OwnedAssetCount() const { return _ownedAssets.size(); }
    void SetSeed(uint32_t seed) { _rng.seed(seed); }

private:
    Engine::GameObject* WorldRoot() const;
    std::shared_ptr<Engine::Material> CreateEffectMaterial(std::shared_ptr<Engine::Texture> texture);
    std::shared_ptr<Engine::Mesh> PrimitiveMesh(Engine::PrimitiveType type);
    Engine::GameObject& CreatePiece(const char* name, Engine::PrimitiveType type, Engine::Transform& parent,
                                    const std::shared_ptr<Engine::Material>& material,
                                    Engine::Renderer*& renderer);
    void SpawnPillar(glm::vec3 worldPos, Engine::Color pillarCol, bool isAltarSeal);
    void BuildGuidanceBeacon(Engine::Color gold, Engine::Color jade);
    void BuildBeaconDragArrow(Engine::GameObject& beacon);
    float Random(float min, float max);

    Engine::Scene& _scene;
    Engine::GameObjectHandle _worldRoot;
    std::shared_ptr<Engine::Material> _additiveMat;
    std::shared_ptr<Engine::Material> _alphaMat;
    std::shared_ptr<Engine::Texture> _softGlowTex;
    std::shared_ptr<Engine::Texture> _ringTex;
    // Textures and materials made here: dropping the list is what releases them (see DisposeAll).
    std::vector<std::shared_ptr<void>> _ownedAssets;
    std::shared_ptr<Engine::Mesh> _quadMesh, _cylinderMesh, _cubeMesh;
    Engine::ComponentRef<Engine::ParticleSystem> _ribbonTrailPs;
    Engine::GameObjectHandle _beaconRoot;
    Engine::GameObjectHandle _beaconOuterRing, _beaconInnerRing, _beaconPointer;
    std::shared_ptr<Engine::Material> _beaconOuterMat, _beaconInnerMat, _beaconPointerMat;
    int _beaconSpinSign = 1;
    bool _beaconIsMech = false;
    Engine::GameObjectHandle _beaconArrow;
    std::shared_ptr<Engine::Material> _beaconArrowMat;
    glm::vec3 _beaconArrowAlong{1.0f, 0.0f, 0.0f};
    std::mt19937 _rng{0x51u};
};

} // namespace Qiluan::Visuals

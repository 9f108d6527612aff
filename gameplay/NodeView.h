// View of one tile: its step bounce, seal and lotus glow, the spinning lotus crown, and where to stand.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleState.h"
#include "engine/Component.h"
#include "engine/MaterialProperties.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <optional>

namespace Qiluan::Gameplay {

// One glow as written into a renderer's overrides.
struct EmissionGlow {
    Engine::Color EmissionColor{0.0f};
    float EmissionStrength = 0.0f;
    float PulseSpeed = 0.0f;
    friend bool operator==(const EmissionGlow&, const EmissionGlow&) = default;
};

// Writes "_EmissionColor", "_EmissionStrength" and "_PulseSpeed" into the block and hands it to the renderer.
void ApplyEmission(Engine::Renderer& renderer, Engine::PropertyBlock& block, const EmissionGlow& glow);

class NodeView : public Engine::Component {
public:
    static constexpr float BounceDuration = 0.28f;

    int32_t NodeId = -1;
    Core::NodeDef Def;
    Engine::ComponentRef<Engine::Renderer> SealRenderer;
    Engine::Transform* LotusCrownTransform = nullptr; // a child of this tile: lives exactly as long as it
    Engine::ComponentRef<Engine::Renderer> LotusRenderer;

    void Init(const Core::NodeDef& def);
    void TriggerStepBounce() { _bounceTimer = BounceDuration; }
    // 0.5 along the tile's own up axis from its centre (0.05 for stairs), through its full world transform.
    glm::vec3 GetWalkSurfaceWorldPos() const;
    void RefreshStateVisuals(const Core::LevelDefinition& level, Core::PuzzleState state);

    void Update(float deltaTime) override;

    bool LotusUnlocked() const { return _lotusUnlocked; }
    float BounceTimer() const { return _bounceTimer; }
    glm::vec3 BaseLocalPos() const { return _baseLocalPos; }

    // The glow tables, as pure functions of the state (absent: the kind has no seal glow).
    static std::optional<EmissionGlow> SealGlow(const Core::NodeDef& def, Core::PuzzleState state);
    static EmissionGlow LotusGlow(bool unlocked);
    // The dip along the tile's up axis, p in [0, 1] of the bounce.
    static float BounceOffset(float p);

private:
    Engine::PropertyBlock _sealMpb;
    Engine::PropertyBlock _lotusMpb;
    bool _lotusUnlocked = false;
    glm::vec3 _baseLocalPos{0.0f};
    float _bounceTimer = 0.0f;
};

} // namespace Qiluan::Gameplay

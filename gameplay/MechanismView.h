// View of one mechanism: eases its scene object towards the mechanism's state (a quarter turn per state for
// wheels, a fixed distance for sliders) and shows by the handle's glow and pulse whether it can be operated.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleState.h"
#include "engine/Component.h"
#include "engine/MaterialProperties.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "gameplay/NodeView.h"

namespace Qiluan::Gameplay {

class MechanismView : public Engine::Component {
public:
    static constexpr float SmoothTime = 0.11f;
    static constexpr float MaxStatesPerSecond = 18.0f;
    static constexpr float SnapDistance = 0.002f;

    int32_t MechanismId = -1;
    Core::MechanismDef Def;
    Engine::Transform* HandleTransform = nullptr; // a child of this object: lives exactly as long as it
    Engine::ComponentRef<Engine::Renderer> HandleRenderer;

    void Init(const Core::MechanismDef& def);
    void ApplyImmediate(int state);
    // deltaHint: the step the player asked for (+1/-1), 0 for coupled moves, +1 for pulse seals.
    void SetTargetState(int state, int deltaHint);
    void RefreshStatus(const Core::LevelDefinition& level, Core::PuzzleState state);
    bool IsAnimating() const { return _currentVisualValue != static_cast<float>(_targetState); }

    void Update(float deltaTime) override;

    int TargetState() const { return _targetState; }
    float CurrentVisualValue() const { return _currentVisualValue; }
    bool IsUnlocked() const { return _isUnlocked; }
    bool IsRideBlocked() const { return _isRideBlocked; }

    // The shown value re-based by whole turns so that a wrap-around wheel takes the short way (or, exactly
    // half a turn away, the way the player pushed).
    static float RebaseForWrap(const Core::MechanismDef& def, float currentVisualValue, int state,
                               int deltaHint);
    // The handle's glow for the three cases locked / ride-blocked / operable.
    static EmissionGlow HandleGlow(bool unlocked, bool rideBlocked);

private:
    void ApplyTransform(float value);

    glm::vec3 _basePivotPos{0.0f};
    int _targetState = 0;
    float _currentVisualValue = 0.0f;
    float _velocity = 0.0f;
    Engine::PropertyBlock _handleMpb;
    bool _isUnlocked = true;
    bool _isRideBlocked = false;
};

} // namespace Qiluan::Gameplay

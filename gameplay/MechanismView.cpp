#include "gameplay/MechanismView.h"
#include "visuals/CoreToScene.h"

#include "core/PuzzleGraphEngine.h"
#include "core/TangPaletteUtil.h"
#include "engine/GameObject.h"
#include "gameplay/SmoothDamp.h"

#include <cmath>

namespace Qiluan::Gameplay {

using Core::MechanismKind;

void MechanismView::Init(const Core::MechanismDef& def) {
    MechanismId = def.Id;
    Def = def;
    _basePivotPos = Visuals::ToVec3(Core::ToScene(def.Pivot));
    _targetState = def.InitialState;
    _currentVisualValue = static_cast<float>(def.InitialState);
    _velocity = 0.0f;
    _handleMpb = {};
    ApplyTransform(_currentVisualValue);
}

void MechanismView::ApplyImmediate(int state) {
    _targetState = state;
    _currentVisualValue = static_cast<float>(state);
    _velocity = 0.0f;
    ApplyTransform(_currentVisualValue);
}

// With 4 states, going from 0 to 3 gives c = 3, which wraps to -1, so the result is 4 and the
// wheel eases from 4 back to 3. Four quarter turns look the same as none, so the change of start
// value is not visible.
float MechanismView::RebaseForWrap(const Core::MechanismDef& def, float currentVisualValue, int state,
                                   int deltaHint) {
    if (def.Kind != MechanismKind::Rotate || !def.WrapAround) {
        return currentVisualValue;
    }
    const float n = static_cast<float>(def.StateCount);
    const float h = n * 0.5f;
    float c = static_cast<float>(state) - currentVisualValue;
    if (n > 0.0f) {
        while (c > h) {
            c -= n;
        }
        while (c < -h) {
            c += n;
        }
    }
    // From 0 to 2 of 4 both ways are equally long. A hint of -1 makes c = -2 and the start value
    // 4, so the wheel turns backwards to 2.
    if (deltaHint != 0 && std::abs(std::abs(c) - h) < 0.01f) {
        c = deltaHint < 0 ? -h : h;
    }
    return static_cast<float>(state) - c;
}

// The velocity is kept, so a wheel given a new target in mid-turn carries its momentum on.
void MechanismView::SetTargetState(int state, int deltaHint) {
    _currentVisualValue = RebaseForWrap(Def, _currentVisualValue, state, deltaHint);
    _targetState = state;
}

EmissionGlow MechanismView::HandleGlow(bool unlocked, bool rideBlocked) {
    if (!unlocked) {
        return {{0.28f, 0.14f, 0.22f, 1.0f}, 0.10f, 0.0f};
    }
    if (rideBlocked) {
        return {{0.95f, 0.25f, 0.18f, 1.0f}, 0.65f, 4.5f};
    }
    return {{0.32f, 0.92f, 0.74f, 1.0f}, 0.62f, 2.4f};
}

void MechanismView::RefreshStatus(const Core::LevelDefinition& level, Core::PuzzleState state) {
    Engine::Renderer* handle = HandleRenderer.Get();
    // Without a handle, or for a mechanism the player cannot control, both flags keep their
    // earlier values.
    if (handle == nullptr || !Def.PlayerControllable) {
        return;
    }
    _isUnlocked = Core::PuzzleGraphEngine::IsMechanismUnlocked(Def, state);
    const Core::NodeDef* standing = level.GetNode(state.PlayerNodeId());
    _isRideBlocked = !Def.AllowRide && standing != nullptr && standing->MechanismId == Def.Id;
    ApplyEmission(*handle, _handleMpb, HandleGlow(_isUnlocked, _isRideBlocked));
}

void MechanismView::ApplyTransform(float value) {
    Engine::Transform& t = GetTransform();
    const glm::vec3 axis = Visuals::ToVec3(Core::AxisToScene(Def.Axis));
    if (Def.Kind == MechanismKind::Slide) {
        t.SetLocalPosition(_basePivotPos + axis * (static_cast<float>(Def.StepDistance) * value));
        t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    } else {
        t.SetLocalPosition(_basePivotPos);
        t.SetLocalRotation(glm::angleAxis(glm::radians(value * 90.0f), axis));
    }
}

void MechanismView::Update(float deltaTime) {
    const float target = static_cast<float>(_targetState);
    if (_currentVisualValue != target) {
        float v =
            SmoothDamp(_currentVisualValue, target, _velocity, SmoothTime, MaxStatesPerSecond, deltaTime);
        // IsAnimating compares the floats exactly, so the last tiny remainder is removed here to
        // let the movement end.
        if (std::abs(v - target) <= SnapDistance) {
            v = target;
            _velocity = 0.0f;
        }
        _currentVisualValue = v;
        ApplyTransform(v);
    }
    if (HandleTransform != nullptr && Def.PlayerControllable) {
        float s = 0.84f;
        if (_isUnlocked) {
            const double time = GetScene().GetTime().GameTime;
            // The id shifts the phase, so handles do not pulse in unison; the scale stays between
            // 0.96 and 1.04.
            s = 1.0f + 0.04f * static_cast<float>(std::sin(3.0 * time + MechanismId));
        }
        HandleTransform->SetLocalScale(glm::vec3(s));
    }
}

} // namespace Qiluan::Gameplay

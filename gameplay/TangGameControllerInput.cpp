// Pointer input of the game controller: mouse or first touch, ray cast picking of handles and tiles,
// handle drags and taps.
#include "gameplay/TangGameController.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "gameplay/MechanismHandleTrigger.h"
#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Gameplay {

namespace {

// One frame of pointer state in a common form, so the picking and drag code need not know whether
// it came from mouse or touch.
struct PointerSample {
    bool Down = false;
    bool Held = false;
    bool Up = false;
    bool Secondary = false;
    glm::vec2 Position{0.0f};
};

PointerSample SamplePointer(const Engine::Input& input) {
    PointerSample s;
    s.Down = input.GetMouseButtonDown(Engine::MouseButton::Primary);
    s.Held = input.GetMouseButton(Engine::MouseButton::Primary);
    s.Up = input.GetMouseButtonUp(Engine::MouseButton::Primary);
    s.Secondary = input.GetMouseButtonDown(Engine::MouseButton::Secondary);
    s.Position = input.MousePosition();
    // A touch replaces every mouse value, so the two are never mixed in one sample. Only touch 0
    // is read.
    if (input.TouchCount() > 0) {
        const Engine::Touch& touch = input.GetTouch(0);
        s.Position = touch.Position;
        s.Down = touch.Phase == Engine::TouchPhase::Began;
        s.Held = touch.Phase == Engine::TouchPhase::Moved || touch.Phase == Engine::TouchPhase::Stationary;
        // A cancelled touch counts as a release, so ReleaseDrag still runs and lets go of the
        // handle.
        s.Up = touch.Phase == Engine::TouchPhase::Ended || touch.Phase == Engine::TouchPhase::Canceled;
        s.Secondary = false;
    }
    return s;
}

} // namespace

bool TangGameController::IsPointerOverUi() const {
    Engine::Engine* engine = GetEngine();
    if (_hooks.Hud == nullptr || engine == nullptr) {
        return false;
    }
    const Engine::Input& input = engine->GetInput();
    // Touch goes before mouse as in SamplePointer, so the point tested against the UI is also the
    // one the ray is cast from.
    const glm::vec2 pointer = input.TouchCount() > 0 ? input.GetTouch(0).Position : input.MousePosition();
    return _hooks.Hud->IsScreenPointOverUi(pointer);
}

void TangGameController::HandlePointerInput() {
    Engine::Engine* engine = GetEngine();
    if (engine == nullptr) {
        return;
    }
    const PointerSample p = SamplePointer(engine->GetInput());

    if (p.Secondary || p.Down) {
        if (IsPointerOverUi()) {
            return;
        }
        Engine::Camera* cam = MainCamera();
        if (cam != nullptr) {
            const Engine::Ray ray = cam->ScreenPointToRay(p.Position);
            const std::vector<Engine::RaycastHit> hits =
                Engine::Physics::RaycastAll(GetScene(), ray, PickRayLength);
            // The first usable hit in the order given by RaycastAll wins. Objects with neither a
            // handle nor a standable tile are passed over and do not block what follows.
            for (const Engine::RaycastHit& hit : hits) {
                Engine::GameObject* obj = GetScene().Get(hit.Object);
                if (obj == nullptr) {
                    continue;
                }
                auto* trigger = obj->GetComponent<MechanismHandleTrigger>();
                if (trigger != nullptr && trigger->Owner) {
                    // A secondary press steps the mechanism back at once. A primary press only
                    // arms the drag; UpdateDrag or ReleaseDrag makes the step.
                    if (p.Secondary) {
                        TryPlayerOperateMechanism(trigger->MechanismId, -1);
                    } else {
                        _draggingMech = trigger->Owner;
                        _dragStartScreen = p.Position;
                        _dragAnchorScreen = p.Position;
                        _dragMovedStep = false;
                    }
                    return;
                }
                if (p.Down && _currentLevel != nullptr) {
                    if (auto* view = obj->GetComponent<NodeView>()) {
                        // Mechanisms can turn tiles, so the normal is computed from the current
                        // state. A tile that does not face up is skipped and the search goes on.
                        if (Core::PuzzleGraphEngine::IsWalkableNode(view->Def) &&
                            Core::PuzzleGraphEngine::GetWorldNormal(*_currentLevel, _currentState,
                                                                    view->Def) == Core::Int3::Up) {
                            TryPlayerWalkTo(view->NodeId);
                            return;
                        }
                    }
                }
            }
        }
    }
    if (p.Held) {
        UpdateDrag(p.Position);
        // A sample may be held and released at once; the last movement is then measured before the
        // handle is let go.
        if (p.Up) {
            ReleaseDrag(p.Position);
        }
    } else if (p.Up) {
        ReleaseDrag(p.Position);
    }
}

void TangGameController::UpdateDrag(glm::vec2 pointer) {
    MechanismView* mech = _draggingMech.Get();
    if (mech == nullptr) {
        return;
    }
    const float d =
        (pointer.x - _dragAnchorScreen.x) + VerticalDragWeight * (pointer.y - _dragAnchorScreen.y);
    const float width = static_cast<float>(GetScene().ScreenSize().x);
    const float threshold = std::max(DragThresholdPixels, DragThresholdScreenFraction * width);
    if (std::abs(d) >= threshold) {
        TryPlayerOperateMechanism(mech->MechanismId, d > 0.0f ? 1 : -1);
        // The anchor moves even when the step was refused, so the next try needs another full
        // threshold of travel. If the threshold were 40 pixels, a slow horizontal drag of 100
        // would try steps near 40 and 80, and the rest would do nothing.
        _dragAnchorScreen = pointer;
        _dragMovedStep = true;
    }
}

void TangGameController::ReleaseDrag(glm::vec2 pointer) {
    MechanismView* mech = _draggingMech.Get();
    if (mech == nullptr) {
        _draggingMech.Reset();
        return;
    }
    // A tap is a release near the starting point with no step tried during the drag; a refused
    // step also sets _dragMovedStep and rules the tap out.
    if (!_dragMovedStep && glm::length(pointer - _dragStartScreen) < TapRadiusPixels) {
        const int id = mech->MechanismId;
        if (!TryPlayerOperateMechanism(id, 1)) {
            const Core::MechanismDef& def = mech->Def;
            // A tap at the end of a non-wrapping range turns back. With StateCount 3 and state 2,
            // the step by 1 is refused, 2 >= 2 holds, and the step by -1 is tried.
            if (!def.WrapAround && _currentState.GetMechState(id) >= def.StateCount - 1) {
                TryPlayerOperateMechanism(id, -1);
            }
        }
    }
    _draggingMech.Reset();
}

} // namespace Qiluan::Gameplay

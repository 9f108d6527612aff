// Pointer input of the game controller: mouse or first touch, ray cast picking of handles and tiles,
// handle drags and taps.
#include "gameplay/TangGameController.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "gameplay/MechanismHandleTrigger.h"
#include "gameplay/NodeView.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Gameplay {

namespace {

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
    if (input.TouchCount() > 0) {
        const Engine::Touch& touch = input.GetTouch(0);
        s.Position = touch.Position;
        s.Down = touch.Phase == Engine::TouchPhase::Began;
        s.Held = touch.Phase == Engine::TouchPhase::Moved || touch.Phase == Engine::TouchPhase::Stationary;
        s.Up = touch.Phase == Engine::TouchPhase::Ended || touch.Phase == Engine::TouchPhase::Canceled;
        s.Secondary = false;
    }
    return s;
}

} // namespace

bool TangGameController::IsPointerOverUi() const {
    Engine::Engine* engine = GetEngine();
    if (engine == nullptr) {
        return false;
    }
    const Engine::Input& input = engine->GetInput();
    const glm::vec2 pointer = input.TouchCount() > 0 ? input.GetTouch(0).Position : input.MousePosition();
    return _hud->IsScreenPointOverUi(pointer);
}

void TangGameController::HandlePointerInput() {
    Engine::Engine* engine = GetEngine();
    if (engine == nullptr) {
        return;
    }
    const PointerSample p = SamplePointer(engine->GetInput());
    const Core::LevelDefinition* level = CurrentLevel();

    if (p.Secondary || p.Down) {
        if (IsPointerOverUi()) {
            return;
        }
        Engine::Camera* cam = MainCamera();
        if (cam != nullptr) {
            const Engine::Ray ray = cam->ScreenPointToRay(p.Position);
            const std::vector<Engine::RaycastHit> hits =
                Engine::Physics::RaycastAll(GetScene(), ray, PickRayLength);
            for (const Engine::RaycastHit& hit : hits) {
                Engine::GameObject* obj = GetScene().Get(hit.Object);
                if (obj == nullptr) {
                    continue;
                }
                auto* trigger = obj->GetComponent<MechanismHandleTrigger>();
                if (trigger != nullptr && trigger->Owner) {
                    if (p.Secondary) {
                        ExecuteMechanismStep(trigger->MechanismId, -1);
                    } else {
                        _drag.Begin(trigger->MechanismId, p.Position);
                    }
                    return;
                }
                if (p.Down && level != nullptr) {
                    if (auto* view = obj->GetComponent<NodeView>()) {
                        if (Core::PuzzleGraphEngine::IsWalkableNode(view->Def) &&
                            Core::PuzzleGraphEngine::GetWorldNormal(*level, _session.State, view->Def) ==
                                Core::Int3::Up) {
                            ExecuteWalkToNode(view->NodeId);
                            return;
                        }
                    }
                }
            }
        }
    }
    if (p.Held) {
        const float width = static_cast<float>(GetScene().ScreenSize().x);
        if (const std::optional<Core::Move> step = _drag.Drag(p.Position, width)) {
            ExecuteMechanismStep(step->TargetId, step->Delta);
        }
        if (p.Up) {
            ReleaseDrag(p.Position);
        }
    } else if (p.Up) {
        ReleaseDrag(p.Position);
    }
}

void TangGameController::ReleaseDrag(glm::vec2 pointer) {
    const std::optional<Core::Move> tap = _drag.Release(pointer);
    if (!tap || ExecuteMechanismStep(tap->TargetId, tap->Delta)) {
        return;
    }
    // A tap on a mechanism at the end of its travel turns it back instead.
    const Core::LevelDefinition* level = CurrentLevel();
    const Core::MechanismDef* def = level != nullptr ? level->GetMechanism(tap->TargetId) : nullptr;
    if (def != nullptr && !def->WrapAround && _session.State.GetMechState(def->Id) >= def->StateCount - 1) {
        ExecuteMechanismStep(def->Id, -1);
    }
}

} // namespace Qiluan::Gameplay

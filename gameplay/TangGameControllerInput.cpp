// Pointer input of the game controller: mouse or first touch, ray cast picking of handles and tiles,
// handle drags and taps.
#include "gameplay/TangGameController.h"

#include "core/PuzzleMove.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "gameplay/MechanismHandleTrigger.h"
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

int TangGameController::MovableCarrier(const Core::LevelDefinition& level, int mechId) const {
    const Core::MechanismDef* def = mechId >= 0 ? level.GetMechanism(mechId) : nullptr;
    if (def == nullptr || !def->PlayerControllable || FindMechanismView(mechId) == nullptr) {
        return -1;
    }
    for (int delta : {1, -1}) {
        if (Core::ApplyMove(level, _session.State, Core::Move::Operate(mechId, delta)).Ok()) {
            return mechId;
        }
    }
    return -1;
}

bool TangGameController::IsPointerOverUi() const {
    Engine::Engine* engine = GetEngine();
    if (engine == nullptr) {
        return false;
    }
    const Engine::Input& input = engine->GetInput();
    const glm::vec2 pointer = input.TouchCount() > 0 ? input.GetTouch(0).Position : input.MousePosition();
    return _hud->IsScreenPointOverUi(pointer);
}

TangGameController::PointerTarget TangGameController::PointerTargetAt(glm::vec2 screen) const {
    PointerTarget target;
    const Core::LevelDefinition* level = CurrentLevel();
    Engine::Camera* cam = MainCamera();
    if (cam == nullptr) {
        return target;
    }
    const Engine::Ray ray = cam->ScreenPointToRay(screen);
    const std::vector<Engine::RaycastHit> hits = Engine::Physics::RaycastAll(GetScene(), ray, PickRayLength);
    // The first up-facing tile she cannot walk to: a handle behind it still takes the press, else the
    // mechanism carrying it (when that can move), else the tile, which explains the refusal.
    // A handle pressed on its margin yields to a walkable tile behind it.
    int refusedNode = -1;
    int refusedCarrier = -1;
    int marginHandle = -1;
    for (const Engine::RaycastHit& hit : hits) {
        Engine::GameObject* obj = GetScene().Get(hit.Object);
        if (obj == nullptr) {
            continue;
        }
        if (auto* trigger = obj->GetComponent<MechanismHandleTrigger>();
            trigger != nullptr && trigger->Owner) {
            const glm::vec3 centre = obj->GetTransform().Position();
            const float off = glm::length(glm::cross(centre - ray.Origin, glm::normalize(ray.Direction)));
            if (off <= trigger->FirmRadius || refusedNode >= 0) {
                target.MechanismId = trigger->MechanismId;
                return target;
            }
            if (marginHandle < 0) {
                marginHandle = trigger->MechanismId;
            }
            continue;
        }
        auto* view = obj->GetComponent<NodeView>();
        if (level == nullptr || view == nullptr || refusedNode >= 0 ||
            !Core::PuzzleGraphEngine::IsWalkableNode(view->Def) ||
            Core::PuzzleGraphEngine::GetWorldNormal(*level, _session.State, view->Def) != Core::Int3::Up) {
            continue;
        }
        if (view->NodeId == _session.State.PlayerNodeId() ||
            Core::ApplyMove(*level, _session.State, Core::Move::WalkTo(view->NodeId)).Ok()) {
            target.NodeId = view->NodeId;
            return target;
        }
        refusedNode = view->NodeId;
        refusedCarrier = MovableCarrier(*level, view->Def.MechanismId);
    }
    if (marginHandle >= 0) {
        target.MechanismId = marginHandle;
    } else if (refusedCarrier >= 0) {
        target.MechanismId = refusedCarrier;
    } else {
        target.NodeId = refusedNode;
    }
    return target;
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
        const PointerTarget target = PointerTargetAt(p.Position);
        if (target.MechanismId >= 0) {
            if (p.Secondary) {
                ExecuteMechanismStep(target.MechanismId, -1);
            } else {
                _drag.Begin(target.MechanismId, p.Position);
            }
            return;
        }
        if (p.Down && target.NodeId >= 0) {
            ExecuteWalkToNode(target.NodeId);
            return;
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

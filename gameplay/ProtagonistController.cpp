#include "gameplay/ProtagonistController.h"

#include "engine/GameObject.h"
#include "gameplay/NodeView.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Gameplay {

namespace {

glm::vec3 ToVec(Core::Int3 v) {
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void ProtagonistController::Init(Engine::Transform& visualRoot, Engine::Transform& haloTransform,
                                 Engine::Transform& ribbonsTransform) {
    _visualRoot = &visualRoot;
    _haloTransform = &haloTransform;
    _ribbonsTransform = &ribbonsTransform;
}

// The floor of 0.5 also guards against division by zero, so an edge takes at most 2 seconds; the
// default speed of 4.4 gives about 0.23.
float ProtagonistController::EdgeDuration() const {
    return 1.0f / std::max(MoveSpeed, 0.5f);
}

float ProtagonistController::FrameTime() const {
    return GetScene().GetTime().DeltaTime;
}

// Only stops the routine and forgets its handle. The walking flag is left to the caller, and the
// completion callback is not called from here.
void ProtagonistController::StopRunningTask() {
    if (_walkRoutine) {
        StopTask(_walkRoutine);
        _walkRoutine = {};
    }
}

// A null tile clears the current one and leaves the figure where it stands, with nothing for
// LateUpdate to pin it to.
void ProtagonistController::SnapToNode(NodeView* nodeView) {
    StopRunningTask();
    _currentNodeView = nodeView;
    _isWalking = false;
    if (nodeView != nullptr) {
        GetTransform().SetPosition(nodeView->GetWalkSurfaceWorldPos());
    }
}

glm::quat ProtagonistController::FacingForStep(glm::vec3 stepDir) {
    glm::vec3 flat(stepDir.x, 0.0f, stepDir.z);
    const float len = glm::length(flat);
    if (len <= 1e-5f) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    const glm::vec3 forward = flat / len;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // The matrix columns are right, up and forward, so local +Z ends up along the step. For the
    // step (1, 0, 0), right is (0, 0, -1) and up stays (0, 1, 0).
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    const glm::vec3 trueUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

void ProtagonistController::WalkPath(std::vector<Core::GraphEdge> edges, NodeLookup getNodeView,
                                     StepFootCallback onStepFoot, OpticalCrossCallback onOpticalCross,
                                     std::function<void()> onCompleted, StepTileCallback onStepTile) {
    StopRunningTask();
    // Must be set before StartTask: an empty path clears the flag inside that call, and setting it
    // afterwards would leave the figure walking for good.
    _isWalking = true;
    // The routine's first step runs inside StartTask and may already finish (an empty path), clearing the
    // handle itself; keep whatever it left.
    _walkRoutine = Engine::TaskHandle{};
    Engine::TaskHandle started =
        StartTask(WalkRoutine(std::move(edges), std::move(getNodeView), std::move(onStepFoot),
                              std::move(onOpticalCross), std::move(onCompleted), std::move(onStepTile)));
    if (IsTaskRunning(started) && !_walkRoutine) {
        _walkRoutine = started;
    }
}

// The arguments are taken by value because the routine resumes in later frames, after the caller's
// own objects may be gone.
Engine::Task ProtagonistController::WalkRoutine(std::vector<Core::GraphEdge> edges, NodeLookup getNodeView,
                                                StepFootCallback onStepFoot,
                                                OpticalCrossCallback onOpticalCross,
                                                std::function<void()> onCompleted,
                                                StepTileCallback onStepTile) {
    size_t i = 0;
    while (true) {
        if (i >= edges.size()) {
            // Handle and flag are cleared before the callback, so that it can start another walk
            // or warp; clearing them afterwards would wipe out the new one's handle.
            _walkRoutine = {};
            _isWalking = false;
            if (onCompleted) {
                onCompleted();
            }
            co_return;
        }
        const Core::GraphEdge edge = edges[i];
        NodeView* from = getNodeView ? getNodeView(edge.FromId) : nullptr;
        NodeView* to = getNodeView ? getNodeView(edge.ToId) : nullptr;
        // An edge with an unknown tile is skipped without any callback, and the walk resumes at
        // the start tile of the next usable edge.
        if (from == nullptr || to == nullptr) {
            ++i;
            continue;
        }
        // The destination tile may be destroyed while the routine waits for frames, so it is held
        // by reference and looked up again on arrival. The raw `from` pointer is not used after
        // the first wait.
        Engine::ComponentRef<NodeView> toRef(to);
        const glm::vec3 startPos = from->GetWalkSurfaceWorldPos();
        const glm::vec3 endPos = to->GetWalkSurfaceWorldPos();

        const glm::vec3 d = ToVec(edge.StepDir);
        if (glm::dot(d, d) > 0.01f && _visualRoot != nullptr) {
            _visualRoot->SetRotation(FacingForStep(d));
        }
        if (onStepFoot) {
            onStepFoot(static_cast<int>(i));
        }
        from->TriggerStepBounce();
        if (onStepTile) {
            onStepTile(*from);
        }

        float elapsed = 0.0f;
        bool jumped = false;
        const float duration = EdgeDuration();
        const bool optical = edge.Kind == Core::EdgeKind::OpticalIllusion;
        // Each seam lies half a step from its tile. With start (0, 0, 0), step (1, 0, 0) and end
        // (7, 3, 2), the figure walks to (0.5, 0, 0), jumps to (6.5, 3, 2) and walks on to the
        // end.
        const glm::vec3 seamA = startPos + 0.5f * d;
        const glm::vec3 seamB = endPos - 0.5f * d;
        Engine::Transform& root = GetTransform();
        while (elapsed < duration) {
            elapsed += FrameTime();
            const float t = Clamp01(elapsed / duration);
            if (!optical) {
                root.SetPosition(glm::mix(startPos, endPos, t));
            } else if (t < 0.5f) {
                root.SetPosition(glm::mix(startPos, seamA, Clamp01(2.0f * t)));
            } else {
                // The last pass has t = 1, so this branch is reached even if one long frame covers
                // the whole edge, and the flag keeps the callback to a single call.
                if (!jumped) {
                    jumped = true;
                    if (onOpticalCross) {
                        onOpticalCross(seamB);
                    }
                }
                root.SetPosition(glm::mix(seamB, endPos, Clamp01(2.0f * (t - 0.5f))));
            }
            if (_visualRoot != nullptr) {
                _visualRoot->SetLocalPosition(glm::vec3(0.0f, 0.065f * std::sin(3.14159265f * t), 0.0f));
            }
            co_await Engine::NextFrame{};
        }

        // Until here CurrentNodeView still reports the tile being left.
        _currentNodeView = toRef;
        if (NodeView* arrived = toRef.Get()) {
            // On a connected path an inner tile bounces and reports twice: now, and again when the
            // next edge leaves it. No frame passes between the two.
            arrived->TriggerStepBounce();
            if (onStepTile) {
                onStepTile(*arrived);
            }
        }
        root.SetPosition(endPos);
        if (_visualRoot != nullptr) {
            _visualRoot->SetLocalPosition(glm::vec3(0.0f));
        }
        ++i;
    }
}

void ProtagonistController::PlayPortalWarpEffect(NodeView* destination, std::function<void()> onDone) {
    StopRunningTask();
    _isWalking = true;
    _walkRoutine = Engine::TaskHandle{};
    Engine::TaskHandle started =
        StartTask(WarpRoutine(Engine::ComponentRef<NodeView>(destination), std::move(onDone)));
    if (IsTaskRunning(started) && !_walkRoutine) {
        _walkRoutine = started;
    }
}

Engine::Task ProtagonistController::WarpRoutine(Engine::ComponentRef<NodeView> destination,
                                                std::function<void()> onDone) {
    // Narrowing also stretches the figure: at b = 0.02 its height factor is 1 + 0.6 * 0.98, about
    // 1.59.
    auto squash = [this](float b) {
        if (_visualRoot != nullptr) {
            _visualRoot->SetLocalScale(glm::vec3(b, 1.0f + 0.6f * (1.0f - b), b));
        }
    };
    float t = 0.0f;
    while (t < 0.22f) {
        t += FrameTime();
        const float a = Clamp01(t / 0.22f);
        squash(1.0f - 0.98f * a);
        co_await Engine::NextFrame{};
    }
    // The move happens while the figure is at its thinnest, which hides the jump. If the
    // destination no longer exists, it reappears in the old place and onDone still runs.
    _currentNodeView = destination;
    if (NodeView* dest = destination.Get()) {
        GetTransform().SetPosition(dest->GetWalkSurfaceWorldPos());
    }
    t = 0.0f;
    while (t < 0.24f) {
        t += FrameTime();
        const float a = Clamp01(t / 0.24f);
        squash(0.02f + 0.98f * a);
        co_await Engine::NextFrame{};
    }
    if (_visualRoot != nullptr) {
        _visualRoot->SetLocalScale(glm::vec3(1.0f));
    }
    _walkRoutine = {};
    _isWalking = false;
    if (onDone) {
        onDone();
    }
}

void ProtagonistController::LateUpdate(float deltaTime) {
    _idleTime += deltaTime;
    // Reading the surface again each frame keeps a standing figure on its tile while the tile
    // bounces or is moved.
    if (!_isWalking) {
        if (NodeView* view = _currentNodeView.Get()) {
            GetTransform().SetPosition(view->GetWalkSurfaceWorldPos());
            if (_visualRoot != nullptr) {
                _visualRoot->SetLocalPosition(glm::vec3(0.0f, 0.032f * std::sin(2.1f * _idleTime), 0.0f));
            }
        }
    }
    if (_haloTransform != nullptr) {
        _haloTransform->SetLocalEulerAngles(glm::vec3(-8.0f, 0.0f, 16.0f * _idleTime));
        const float s = 1.0f + 0.035f * std::sin(2.4f * _idleTime);
        _haloTransform->SetLocalScale(glm::vec3(s, s, 1.0f));
    }
    if (_ribbonsTransform != nullptr) {
        const float k = _isWalking ? 2.1f : 1.0f;
        const float a = _isWalking ? 9.5f : 4.2f;
        const float b = _isWalking ? 11.0f : 2.5f;
        _ribbonsTransform->SetLocalEulerAngles(glm::vec3(b + a * std::sin(2.6f * k * _idleTime), 0.0f,
                                                         0.7f * a * std::cos(1.9f * k * _idleTime)));
    }
}

} // namespace Qiluan::Gameplay

// Plays 云裳's walks tile by tile (with the jump across an optical seam), the portal warp, and her idle
// breathing, halo spin and ribbon sway. The rules decide the path; this only animates it.
#pragma once

#include "core/PuzzleGraphEngine.h"
#include "engine/Component.h"
#include "engine/Scene.h"
#include "engine/Task.h"

#include <functional>
#include <vector>

namespace Qiluan::Gameplay {

class NodeView;

class ProtagonistController : public Engine::Component {
public:
    using NodeLookup = std::function<NodeView*(int32_t nodeId)>;
    using StepFootCallback = std::function<void(int edgeIndex)>;
    using OpticalCrossCallback = std::function<void(glm::vec3 farSeam)>;
    using StepTileCallback = std::function<void(NodeView& tile)>;

    float MoveSpeed = 4.4f; // edges per second

    void Init(Engine::Transform& visualRoot, Engine::Transform& haloTransform,
              Engine::Transform& ribbonsTransform);
    void SnapToNode(NodeView* nodeView);
    void WalkPath(std::vector<Core::GraphEdge> edges, NodeLookup getNodeView, StepFootCallback onStepFoot,
                  OpticalCrossCallback onOpticalCross, std::function<void()> onCompleted,
                  StepTileCallback onStepTile);
    void PlayPortalWarpEffect(NodeView* destination, std::function<void()> onDone);

    bool IsWalking() const { return _isWalking; }
    NodeView* CurrentNodeView() const { return _currentNodeView.Get(); }
    float IdleTime() const { return _idleTime; }
    // Seconds one edge takes.
    float EdgeDuration() const;

    void LateUpdate(float deltaTime) override;

    // Look rotation towards the horizontal part of a step (identity when it has none).
    static glm::quat FacingForStep(glm::vec3 stepDir);

private:
    Engine::Task WalkRoutine(std::vector<Core::GraphEdge> edges, NodeLookup getNodeView,
                             StepFootCallback onStepFoot, OpticalCrossCallback onOpticalCross,
                             std::function<void()> onCompleted, StepTileCallback onStepTile);
    Engine::Task WarpRoutine(Engine::ComponentRef<NodeView> destination, std::function<void()> onDone);
    void StopRunningTask();
    float FrameTime() const;

    Engine::Transform* _visualRoot = nullptr;
    Engine::Transform* _haloTransform = nullptr;
    Engine::Transform* _ribbonsTransform = nullptr;
    Engine::ComponentRef<NodeView> _currentNodeView;
    Engine::TaskHandle _walkRoutine;
    bool _isWalking = false;
    float _idleTime = 0.0f;
};

} // namespace Qiluan::Gameplay

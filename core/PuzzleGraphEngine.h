// The static rules of the puzzle: node geometry and mechanism moves, the walk graph with its optical
// bridges, and what arriving on a tile does. Pure functions of a level and a packed state.
#pragma once

#include "Int3.h"
#include "LevelDefinition.h"
#include "MoveFailure.h"
#include "PuzzleState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Core {

enum class EdgeKind : int32_t { Physical = 0, Stair = 1, OpticalIllusion = 2, Portal = 3 };

// One directed step of the walk graph.
struct GraphEdge {
    int32_t FromId = 0;
    int32_t ToId = 0;
    EdgeKind Kind = EdgeKind::Physical;
    int32_t OpticalDepthJump = 0; // k of the optical shift; positive when the target lies farther away
    Int3 StepDir{};               // direction of the step as the player sees it
    friend constexpr bool operator==(const GraphEdge&, const GraphEdge&) = default;
};

// The walk graph of one state: node id -> edges leaving it, entries kept in graph-node (list) order so
// that callers walking the whole map see the same order as the rules do.
class AdjacencyMap {
public:
    struct Entry {
        int32_t NodeId = 0;
        std::vector<GraphEdge> Edges;
    };

    // Adds an empty edge list for `nodeId` (or clears the existing one) and returns its position.
    size_t AddNode(int32_t nodeId);
    // Edge list of `nodeId`, or nullptr when the node is not part of the graph.
    const std::vector<GraphEdge>* Find(int32_t nodeId) const;
    bool Contains(int32_t nodeId) const { return Find(nodeId) != nullptr; }
    const std::vector<Entry>& Entries() const { return _entries; }
    std::vector<Entry>& Entries() { return _entries; }
    size_t Size() const { return _entries.size(); }

private:
    std::vector<Entry> _entries;
    std::vector<int32_t> _posById; // entry position per non-negative node id, -1 when absent
};

class PuzzleGraphEngine {
public:
    PuzzleGraphEngine() = delete;

    // Failure reasons of a mechanism move (fixed English texts).
    static constexpr std::string_view ReasonUnknownMechanism = "Unknown mechanism";
    static constexpr std::string_view ReasonSealDriven = "Mechanism is seal-driven only";
    static constexpr std::string_view ReasonLocked = "Mechanism is locked by seal";
    static constexpr std::string_view ReasonStandingOn = "Cannot move mechanism while standing on it";
    static constexpr std::string_view ReasonTravelLimit = "At mechanism travel limit";
    static constexpr std::string_view ReasonCoupledRide = "Coupled mechanism forbids riding";
    static constexpr std::string_view ReasonCoupledLimit = "Coupled mechanism at travel limit";
    static constexpr std::string_view ReasonInterlock = "Blocked by mechanical interlock";
    static constexpr std::string_view ReasonTilt = "Would tilt player off surface";
    static constexpr std::string_view ReasonCollision = "3D physical collision";
    // Failure reasons of a walk.
    static constexpr std::string_view ReasonAlreadyThere = "Already standing on the target node";
    static constexpr std::string_view ReasonNoRoute = "No walkable route to the target node";
    static constexpr std::string_view ReasonNoRouteToSealedGoal = "No walkable route to the sealed goal";

    // Largest |k| of an optical connection.
    static constexpr int32_t MaxOpticalDepth = 10;

    // ---- Geometry and mechanism moves ----
    static Int3 TransformPoint(const MechanismDef& mech, int32_t mechState, Int3 localPos);
    static Int3 GetWorldPos(const LevelDefinition& level, PuzzleState state, const NodeDef& node);
    static Int3 GetWorldNormal(const LevelDefinition& level, PuzzleState state, const NodeDef& node);
    static Int3 GetWorldStairDir(const LevelDefinition& level, PuzzleState state, const NodeDef& node);
    static bool IsWalkableNode(const NodeDef& node) { return node.Kind != NodeKind::Decorative; }

    static bool IsMechanismUnlocked(const MechanismDef& mech, PuzzleState state);
    static bool TryComputeNextMechState(const MechanismDef& mech, int32_t currentState, int32_t delta,
                                        int32_t& nextState);
    // The first failing check of a mechanism move (None on success); on failure `nextState` equals `state`.
    static MoveFailure OperateMechanism(const LevelDefinition& level, PuzzleState state, int32_t mechId,
                                        int32_t delta, bool requirePlayerControllable,
                                        PuzzleState& nextState);
    // True when two nodes (decorative ones included) share a cell.
    static bool Has3DCollision(const LevelDefinition& level, PuzzleState state);

    // ---- Walk graph ----
    static AdjacencyMap BuildAdjacency(const LevelDefinition& level, PuzzleState state);
    // Steps from `fromId` to `toId` (empty when they are equal), or nothing when no route exists. Routes
    // may start and end on trigger tiles but never pass over one.
    static std::optional<std::vector<GraphEdge>> FindWalkPath(const LevelDefinition& level, PuzzleState state,
                                                              int32_t fromId, int32_t toId);

    // ---- Arrival triggers and goal ----
    static bool IsInteractiveTriggerKind(NodeKind kind) {
        return kind == NodeKind::Goal || kind == NodeKind::ToggleSeal || kind == NodeKind::AltarSeal ||
               kind == NodeKind::PulseSeal || kind == NodeKind::Portal;
    }
    static bool IsInteractiveTriggerNode(const NodeDef& node) { return IsInteractiveTriggerKind(node.Kind); }
    static bool IsGoalUnlocked(const LevelDefinition& level, PuzzleState state);
    static bool IsGoalReached(const LevelDefinition& level, PuzzleState state);
    // The state after the player arrives on `arrivedNodeId`; `eventDescription` is empty when nothing
    // happened.
    static PuzzleState ApplyArrivalTrigger(const LevelDefinition& level, PuzzleState state,
                                           int32_t arrivedNodeId, bool& triggeredEvent,
                                           std::string& eventDescription);
    static PuzzleState ApplyArrivalTrigger(const LevelDefinition& level, PuzzleState state,
                                           int32_t arrivedNodeId);

    // Name of a node kind as written in solver notes ("AltarSeal", "Goal", ...).
    static std::string_view NodeKindName(NodeKind kind);

private:
    static bool TryConnectNodes(const NodeDef& a, Int3 posA, Int3 stairDirA, const NodeDef& b, Int3 posB,
                                Int3 stairDirB, GraphEdge& edge);
    static bool IsValidOpticalShift(Int3 stepDir, Int3 diff, int32_t& depthK);
};

} // namespace Qiluan::Core

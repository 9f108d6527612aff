// One player move (walk to a tile, or turn a mechanism one step) applied to a state: the new state or the
// reason it was refused, the route walked, and what the arrival did. The solver's replay, the game and the
// tools all step the puzzle through this one function.
#pragma once

#include "LevelDefinition.h"
#include "MoveFailure.h"
#include "PuzzleGraphEngine.h"
#include "PuzzleSolver.h"
#include "PuzzleState.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Core {

enum class MoveKind : uint8_t { WalkToNode, OperateMechanism };

struct Move {
    MoveKind Kind = MoveKind::WalkToNode;
    int32_t TargetId = 0; // node id (walk) or mechanism id (operate)
    int32_t Delta = 0;    // +1 or -1 for an operation, 0 for a walk

    static constexpr Move WalkTo(int32_t nodeId) { return {MoveKind::WalkToNode, nodeId, 0}; }
    static constexpr Move Operate(int32_t mechId, int32_t delta) {
        return {MoveKind::OperateMechanism, mechId, delta};
    }
    static Move FromStep(const SolverStep& step) {
        return step.Kind == SolverActionKind::WalkToNode ? WalkTo(step.TargetId)
                                                         : Operate(step.TargetId, step.Delta);
    }
    friend constexpr bool operator==(const Move&, const Move&) = default;
};

// What the tile the player arrived on did.
enum class ArrivalKind : uint8_t { Nothing, ToggleSwitched, AltarSealLit, PulseDriven, PortalWarp };

struct ArrivalEvent {
    ArrivalKind Kind = ArrivalKind::Nothing;
    int32_t NodeId = -1;            // the tile arrived on
    int32_t SealIndex = -1;         // toggle and altar seals
    bool ToggleOn = false;          // toggle seals: the bit after the switch
    int32_t PartnerNodeId = -1;     // portals: the moon gate the player comes out of
    int32_t DrivenMechanismId = -1; // pulse seals: the mechanism driven and by how much
    int32_t DrivenDelta = 0;
    friend constexpr bool operator==(const ArrivalEvent&, const ArrivalEvent&) = default;
};

// A mechanism whose state the move changed (the one operated, coupled ones, one a pulse seal drove).
struct MechanismChange {
    int32_t MechanismId = 0;
    int32_t OldState = 0;
    int32_t NewState = 0;
    friend constexpr bool operator==(const MechanismChange&, const MechanismChange&) = default;
};

// For a walk onto the goal tile: whether the chapter is solved or the goal is still sealed.
enum class GoalOutcome : uint8_t { NotGoal, Reached, StillLocked };

struct MoveResult {
    Move Applied;
    MoveFailure Failure = MoveFailure::None;
    PuzzleState Before;
    PuzzleState After;                    // equals Before when the move was refused
    std::vector<GraphEdge> Route;         // walks: the steps taken
    ArrivalEvent Arrival;                 // walks: what the last tile did
    std::vector<MechanismChange> Changed; // in the chapter's mechanism order
    GoalOutcome Goal = GoalOutcome::NotGoal;

    bool Ok() const { return Failure == MoveFailure::None; }
    std::string_view Reason() const { return MoveFailureText(Failure); }
};

// Applies a player move under the player's rules (only controllable, unlocked mechanisms; walks along a
// route of the current walk graph, then the arrival trigger).
MoveResult ApplyMove(const LevelDefinition& level, PuzzleState state, const Move& move);

// The state after the player arrives on `nodeId` (whatever the route), with what the tile did.
PuzzleState ApplyArrival(const LevelDefinition& level, PuzzleState state, int32_t nodeId,
                         ArrivalEvent& event);

// Solver-note text of an arrival ("AltarSeal[0] LIT", "Portal 6 -> 7", ...); empty when nothing happened.
std::string DescribeArrival(const ArrivalEvent& event);

} // namespace Qiluan::Core

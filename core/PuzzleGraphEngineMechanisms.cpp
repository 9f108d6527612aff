// Node geometry under mechanism states and the rules of a mechanism move.
#include "MechanismMove.h"
#include "PuzzleGraphEngine.h"

#include <algorithm>
#include <vector>

namespace Qiluan::Core {

std::string_view MoveFailureText(MoveFailure failure) {
    switch (failure) {
    case MoveFailure::None:
        return {};
    case MoveFailure::UnknownMechanism:
        return PuzzleGraphEngine::ReasonUnknownMechanism;
    case MoveFailure::SealDriven:
        return PuzzleGraphEngine::ReasonSealDriven;
    case MoveFailure::Locked:
        return PuzzleGraphEngine::ReasonLocked;
    case MoveFailure::StandingOn:
        return PuzzleGraphEngine::ReasonStandingOn;
    case MoveFailure::TravelLimit:
        return PuzzleGraphEngine::ReasonTravelLimit;
    case MoveFailure::CoupledRide:
        return PuzzleGraphEngine::ReasonCoupledRide;
    case MoveFailure::CoupledLimit:
        return PuzzleGraphEngine::ReasonCoupledLimit;
    case MoveFailure::Interlock:
        return PuzzleGraphEngine::ReasonInterlock;
    case MoveFailure::Tilt:
        return PuzzleGraphEngine::ReasonTilt;
    case MoveFailure::Collision:
        return PuzzleGraphEngine::ReasonCollision;
    case MoveFailure::AlreadyThere:
        return PuzzleGraphEngine::ReasonAlreadyThere;
    case MoveFailure::NoRoute:
        return PuzzleGraphEngine::ReasonNoRoute;
    case MoveFailure::NoRouteToSealedGoal:
        return PuzzleGraphEngine::ReasonNoRouteToSealedGoal;
    }
    return {};
}

Int3 PuzzleGraphEngine::TransformPoint(const MechanismDef& mech, int32_t mechState, Int3 localPos) {
    if (mech.Kind == MechanismKind::Slide) {
        // A slide never turns the node. With pivot (1,0,0), local (0,0,0), axis X and StepDistance
        // 2, state 3 lands on (7,0,0).
        return mech.Pivot + localPos + Int3::AxisVector(mech.Axis) * (mech.StepDistance * mechState);
    }
    // Rotate90 turns about the origin, so the pivot is added only afterwards. With pivot (2,0,0),
    // local (1,0,0) and axis Y, state 1 turns the offset to (0,0,-1) and lands on (2,0,-1).
    return mech.Pivot + localPos.Rotate90(mech.Axis, mechState);
}

Int3 PuzzleGraphEngine::GetWorldPos(const LevelDefinition& level, PuzzleState state, const NodeDef& node) {
    if (node.MechanismId < 0) {
        return node.LocalPos;
    }
    const MechanismDef* mech = level.GetMechanism(node.MechanismId);
    // A node on a mechanism that does not exist stays where its record puts it.
    if (mech == nullptr) {
        return node.LocalPos;
    }
    return TransformPoint(*mech, state.GetMechState(mech->Id), node.LocalPos);
}

namespace {

// Directions take only the carrier's rotation: adding the pivot would turn a unit vector into a
// position, and a slide leaves orientation unchanged.
Int3 RotateWithCarrier(const LevelDefinition& level, PuzzleState state, const NodeDef& node, Int3 dir) {
    if (node.MechanismId < 0) {
        return dir;
    }
    const MechanismDef* mech = level.GetMechanism(node.MechanismId);
    if (mech == nullptr || mech->Kind == MechanismKind::Slide) {
        return dir;
    }
    return dir.Rotate90(mech->Axis, state.GetMechState(mech->Id));
}

} // namespace

Int3 PuzzleGraphEngine::GetWorldNormal(const LevelDefinition& level, PuzzleState state, const NodeDef& node) {
    return RotateWithCarrier(level, state, node, node.LocalNormal);
}

Int3 PuzzleGraphEngine::GetWorldStairDir(const LevelDefinition& level, PuzzleState state,
                                         const NodeDef& node) {
    return RotateWithCarrier(level, state, node, node.StairLocalDir);
}

bool PuzzleGraphEngine::IsMechanismUnlocked(const MechanismDef& mech, PuzzleState state) {
    const int32_t toggles = state.ToggleMask();
    const int32_t altars = state.AltarSealMask();
    // Required masks need all their bits set, the forbidden mask needs all of its bits clear, and
    // a zero mask imposes nothing. Required toggles 0b101 against current 0b001 leave 0b100, so
    // the mechanism stays locked.
    return (mech.RequiredToggleMask & ~toggles) == 0 && (mech.ForbiddenToggleMask & toggles) == 0 &&
           (mech.RequiredAltarMask & ~altars) == 0;
}

bool PuzzleGraphEngine::TryComputeNextMechState(const MechanismDef& mech, int32_t currentState, int32_t delta,
                                                int32_t& nextState) {
    // Summed in 64 bits so that a large delta cannot overflow before the range is checked.
    const int64_t t = static_cast<int64_t>(currentState) + delta;
    if (mech.WrapAround) {
        if (mech.StateCount <= 0) {
            nextState = currentState;
            return false;
        }
        const int64_t n = mech.StateCount;
        // C++ remainders keep the sign of the dividend, hence the added n. From state 0 with delta
        // -1 and n = 4, -1 % 4 is -1, which becomes 3.
        nextState = static_cast<int32_t>(((t % n) + n) % n);
        // A move that ends where it began counts as failed, such as delta 4 with four states; the
        // move computation then reports a travel limit.
        return nextState != currentState;
    }
    // Without wrapping, the whole step must fit and is never clamped: state 3 of 4 with delta 1
    // gives 4 and is refused.
    if (t < 0 || t >= mech.StateCount) {
        nextState = currentState;
        return false;
    }
    nextState = static_cast<int32_t>(t);
    return delta != 0;
}

MoveFailure PuzzleGraphEngine::OperateMechanism(const LevelDefinition& level, PuzzleState state,
                                                int32_t mechId, int32_t delta, bool requirePlayerControllable,
                                                PuzzleState& nextState) {
    nextState = state;
    const MechanismDef* mech = level.GetMechanism(mechId);
    const NodeDef* player = mech != nullptr ? level.GetNode(state.PlayerNodeId()) : nullptr;
    const int32_t playerMechId = player != nullptr ? player->MechanismId : Detail::NoPlayerMechanism;
    PuzzleState working = state;
    MoveFailure failure = Detail::ComputeMechanismMove(
        level, state, mech, delta, requirePlayerControllable, playerMechId,
        [&level](int32_t id) { return level.GetMechanism(id); }, working);
    if (failure == MoveFailure::None) {
        if (player != nullptr && GetWorldNormal(level, working, *player) != Int3::Up) {
            failure = MoveFailure::Tilt;
        } else if (Has3DCollision(level, working)) {
            failure = MoveFailure::Collision;
        }
    }
    if (failure == MoveFailure::None) {
        nextState = working;
    }
    return failure;
}

bool PuzzleGraphEngine::Has3DCollision(const LevelDefinition& level, PuzzleState state) {
    // Sorting the cells finds a repeat as surely as a hash set, with one small allocation.
    std::vector<uint64_t> cells;
    cells.reserve(level.Nodes.size());
    for (const NodeDef& node : level.Nodes) {
        const Int3 p = GetWorldPos(level, state, node);
        // 21 bits per component hold every cell a chapter can use; wider values fall back to exact pairs.
        if (p.X < -(1 << 20) || p.X >= (1 << 20) || p.Y < -(1 << 20) || p.Y >= (1 << 20) ||
            p.Z < -(1 << 20) || p.Z >= (1 << 20)) {
            // One wide cell abandons the packed keys and compares positions of all nodes pairwise,
            // including those already packed. This is quadratic but exact.
            std::vector<Int3> all;
            for (const NodeDef& n : level.Nodes) {
                all.push_back(GetWorldPos(level, state, n));
            }
            for (size_t i = 0; i < all.size(); ++i) {
                for (size_t j = i + 1; j < all.size(); ++j) {
                    if (all[i] == all[j]) {
                        return true;
                    }
                }
            }
            return false;
        }
        // The offset of 2^20 maps each component to 0..2^21-1, so the fields at bits 42, 21 and 0
        // cannot overlap, and two keys are equal exactly when the cells are. Without it, a
        // negative component would spread sign bits over the other fields.
        cells.push_back((static_cast<uint64_t>(p.X + (1 << 20)) << 42) |
                        (static_cast<uint64_t>(p.Y + (1 << 20)) << 21) |
                        static_cast<uint64_t>(p.Z + (1 << 20)));
    }
    std::sort(cells.begin(), cells.end());
    // Equal keys are neighbours after sorting; with fewer than two nodes there is no pair and the
    // result is false.
    return std::adjacent_find(cells.begin(), cells.end()) != cells.end();
}

} // namespace Qiluan::Core

// Small hand-built levels for the rule tests.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"

#include <string>

namespace Fixture {

using namespace Qiluan::Core;

// Seal, portal, pulse, normal and stair fields keep the defaults of NodeDef, so a test that needs
// them sets them on the returned node. A mechId of -1 leaves the node on no mechanism.
inline NodeDef Node(int32_t id, Int3 pos, NodeKind kind = NodeKind::Walkable, int32_t mechId = -1) {
    NodeDef n;
    n.Id = id;
    n.LocalPos = pos;
    n.Kind = kind;
    n.MechanismId = mechId;
    return n;
}

inline MechanismDef Mech(int32_t id, MechanismKind kind, AxisKind axis, Int3 pivot, int32_t states = 4,
                         int32_t initial = 0) {
    MechanismDef m;
    m.Id = id;
    m.Name = "M" + std::to_string(id);
    m.Kind = kind;
    m.Axis = axis;
    m.Pivot = pivot;
    m.StateCount = states;
    m.InitialState = initial;
    return m;
}

struct OpResult {
    bool Ok = false;
    PuzzleState Next;
    std::string Reason;
};

inline OpResult Operate(const LevelDefinition& level, PuzzleState s, int32_t mechId, int32_t delta,
                        bool requirePlayerControllable = true) {
    OpResult r;
    if (requirePlayerControllable) {
        const MoveResult move = ApplyMove(level, s, Move::Operate(mechId, delta));
        r.Ok = move.Ok();
        r.Next = move.After;
        r.Reason = move.Reason();
        return r;
    }
    // What the rules allow a seal's pulse as well: the mechanism check itself.
    const MoveFailure failure = PuzzleGraphEngine::OperateMechanism(level, s, mechId, delta, false, r.Next);
    r.Ok = failure == MoveFailure::None;
    r.Reason = MoveFailureText(failure);
    return r;
}

} // namespace Fixture

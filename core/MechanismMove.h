// The state arithmetic of one mechanism move (permissions, couplings, interlocks), shared by the plain
// rule function and the solver's cached move generator so that both decide every move identically.
#pragma once

#include "LevelDefinition.h"
#include "MoveFailure.h"
#include "PuzzleGraphEngine.h"
#include "PuzzleState.h"

#include <climits>
#include <cstdint>
#include <string_view>

namespace Qiluan::Core::Detail {

using Core::MoveFailure;

// The mechanism a pulse seal drives and by how much: its alternative target while the seal's toggle bit is
// on (and an alternative is set), else its own. An id below 0 or a delta of 0 drives nothing.
struct PulseDrive {
    int32_t MechId = -1;
    int32_t Delta = 0;
};

inline PulseDrive PulseDriveOf(const NodeDef& node, PuzzleState state) {
    if (node.PulseToggleBit >= 0 && node.PulseToggleBit < 8 && state.GetToggle(node.PulseToggleBit) &&
        node.PulseAltTargetId >= 0) {
        return {node.PulseAltTargetId, node.PulseAltDelta};
    }
    return {node.SealIndex, node.PulseDelta};
}

// Mechanism id of the tile the player stands on when there is no such tile: matches no mechanism.
inline constexpr int32_t NoPlayerMechanism = INT_MIN;

// Everything of a move except the tilt and collision tests, which need node geometry. `lookup` maps a
// mechanism id to its definition (or nullptr). On success `working` holds the moved mechanism states.
template <typename MechLookup>
MoveFailure ComputeMechanismMove(const LevelDefinition& level, PuzzleState state, const MechanismDef* mech,
                                 int32_t delta, bool requirePlayerControllable, int32_t playerMechId,
                                 const MechLookup& lookup, PuzzleState& working) {
    if (mech == nullptr) {
        return MoveFailure::UnknownMechanism;
    }
    if (requirePlayerControllable) {
        if (!mech->PlayerControllable) {
            return MoveFailure::SealDriven;
        }
        if (!PuzzleGraphEngine::IsMechanismUnlocked(*mech, state)) {
            return MoveFailure::Locked;
        }
        if (!mech->AllowRide && playerMechId == mech->Id) {
            return MoveFailure::StandingOn;
        }
    }
    int32_t next = 0;
    if (!PuzzleGraphEngine::TryComputeNextMechState(*mech, state.GetMechState(mech->Id), delta, next)) {
        return MoveFailure::TravelLimit;
    }
    PuzzleState s = state.WithMechState(mech->Id, next);
    for (const CouplingRule& rule : mech->Couplings) {
        if (rule.ActiveWhenToggleBit >= 0 &&
            state.GetToggle(rule.ActiveWhenToggleBit) != rule.ActiveToggleValue) {
            continue;
        }
        const MechanismDef* target = lookup(rule.TargetMechanismId);
        if (target == nullptr) {
            continue;
        }
        if (requirePlayerControllable && !target->AllowRide && playerMechId == target->Id) {
            return MoveFailure::CoupledRide;
        }
        const int32_t d = delta * rule.DeltaPerForwardStep;
        if (d == 0) {
            continue;
        }
        int32_t targetNext = 0;
        if (!PuzzleGraphEngine::TryComputeNextMechState(*target, s.GetMechState(target->Id), d, targetNext)) {
            return MoveFailure::CoupledLimit;
        }
        s = s.WithMechState(target->Id, targetNext);
    }
    for (const MechanismDef& owner : level.Mechanisms) {
        const int32_t ownerState = s.GetMechState(owner.Id);
        for (const InterlockRule& rule : owner.Interlocks) {
            if (ownerState == rule.ForbiddenSelfState &&
                s.GetMechState(rule.OtherMechanismId) == rule.ForbiddenOtherState) {
                return MoveFailure::Interlock;
            }
        }
    }
    working = s;
    return MoveFailure::None;
}

} // namespace Qiluan::Core::Detail

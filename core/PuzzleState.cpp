/*
 * Builds a chapter's opening state by chaining With calls from an all-zero state, so bits nobody
 * sets, such as the altar seals, stay clear.
 */
#include "PuzzleState.h"

#include "LevelDefinition.h"

namespace Qiluan::Core {

PuzzleState PuzzleState::CreateInitial(const LevelDefinition& level) {
    PuzzleState s = PuzzleState().WithPlayer(level.StartNodeId).WithToggleMask(level.InitialToggleMask);
    for (const MechanismDef& mech : level.Mechanisms) {
        if (mech.Id >= 0 && mech.Id < MaxMechanisms) {
            s = s.WithMechState(mech.Id, mech.InitialState);
        }
    }
    return s;
}

} // namespace Qiluan::Core

// The guidance part of the game: hint grants, stuck-player nudges and the beacon over the next optimal
// step. It holds what outlives one chapter attempt (the per-attempt counters are in PlaySession) and is
// where the hint and nudge logic goes; until then the controller reports the moments it needs to the
// guidance collaborator.
#pragma once

namespace Qiluan::Gameplay {

struct GuidanceState {
    // Hints ever granted, from the settings at start-up.
    int TotalAdHintsUsed = 0;
    // Real time of the last hint modal opened by a nudge (far in the past: none yet).
    float LastAutoAdModalRealtime = -999.0f;
};

} // namespace Qiluan::Gameplay

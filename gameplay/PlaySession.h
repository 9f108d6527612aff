// One attempt at a chapter: the live puzzle state and the counters that start over whenever the chapter is
// loaded or restarted. A plain value: a new attempt is a new PlaySession.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleSolver.h"
#include "core/PuzzleState.h"
#include "gameplay/HintNudges.h"

#include <cstdint>
#include <optional>

namespace Qiluan::Gameplay {

struct PlaySession {
    Core::PuzzleState State{};
    int MoveCount = 0;
    bool IsPlaying = false;
    bool IsLevelCleared = false;
    // Hint steps granted by a rewarded video and not yet used.
    int AdHintStepsRemaining = 0;
    std::optional<Core::SolverStep> ActiveGuidedStep;
    // Stuck-player signals.
    HintNudgeCounters Nudges;
    // Which attempt of the run this is (every load and restart is a new one): a video result that comes
    // back after the attempt it was asked for has ended must not land in the next one.
    uint64_t Attempt = 0;

    // A fresh attempt at `level` from its initial state, started at real time `now`.
    static PlaySession Begin(const Core::LevelDefinition& level, float now, bool playing, uint64_t attempt) {
        PlaySession s;
        s.State = Core::PuzzleState::CreateInitial(level);
        s.Nudges = HintNudgeCounters::Begin(s.State.Packed, now);
        s.IsPlaying = playing;
        s.Attempt = attempt;
        return s;
    }

    // Uses up one granted hint step (never in the tutorial, whose guidance is free); true when it was the
    // last one.
    bool SpendHintStep(bool tutorial) {
        if (tutorial || AdHintStepsRemaining <= 0) {
            return false;
        }
        --AdHintStepsRemaining;
        return AdHintStepsRemaining == 0;
    }
};

} // namespace Qiluan::Gameplay

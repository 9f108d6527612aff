// One attempt at a chapter: the live puzzle state and the counters that start over whenever the chapter is
// loaded or restarted. A plain value: a new attempt is a new PlaySession.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleSolver.h"
#include "core/PuzzleState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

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
    int ConsecutiveBlockedCount = 0;
    bool IsHintNudgeHighlighted = false;
    std::string ActiveHintNudgeBubble;
    float LastValidMoveRealtime = 0.0f;
    bool IdleNudgeShownForCurrentMove = false;
    bool OverOptimalNudgeShown = false;
    // How often each packed state was reached in this attempt.
    std::unordered_map<uint64_t, int> VisitedStateCounts;

    // A fresh attempt at `level` from its initial state, started at real time `now`.
    static PlaySession Begin(const Core::LevelDefinition& level, float now, bool playing) {
        PlaySession s;
        s.State = Core::PuzzleState::CreateInitial(level);
        s.LastValidMoveRealtime = now;
        s.VisitedStateCounts[s.State.Packed] = 1;
        s.IsPlaying = playing;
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

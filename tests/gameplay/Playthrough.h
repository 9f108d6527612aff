// Plays a chapter's shortest solution through pointer input only, checking each state against the rules.
#pragma once

#include "GameHarness.h"

#include "core/PuzzleMove.h"
#include "core/PuzzleSolver.h"

#include <gtest/gtest.h>

namespace Qiluan::Gameplay::Testing {

using Core::PuzzleGraphEngine;
using Core::PuzzleState;
using Core::SolverActionKind;
using Core::SolverStep;

// The states the rules pass through when the solution is applied step by step.
inline std::vector<uint64_t> ExpectedStates(const Core::LevelDefinition& level,
                                            const std::vector<SolverStep>& steps) {
    std::vector<uint64_t> states;
    PuzzleState s = PuzzleState::CreateInitial(level);
    for (const SolverStep& step : steps) {
        const Core::MoveResult move = Core::ApplyMove(level, s, Core::Move::FromStep(step));
        EXPECT_TRUE(move.Ok()) << step.Note << ": " << move.Reason();
        s = move.After;
        states.push_back(s.Packed);
    }
    return states;
}

// Plays the chapter's shortest solution by pointer input only and checks the result.
inline void PlayChapterByPointer(GameHarnessBase& game, int chapter) {
    game.Controller->StartLevel(chapter, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    const Core::SolverReport report =
        Core::PuzzleSolver::SolveFromState(level, PuzzleState::CreateInitial(level), 10'000'000, false);
    ASSERT_TRUE(report.Solvable) << level.Id;
    ASSERT_EQ(report.ShortestMacroSteps, game.Controller->Progress().GetOptimalSteps(chapter));
    const std::vector<uint64_t> expected = ExpectedStates(level, report.Solution);

    std::vector<uint64_t> seen;
    for (size_t i = 0; i < report.Solution.size(); ++i) {
        const SolverStep& step = report.Solution[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.Note);
        ASSERT_TRUE(game.WaitWhileBusy());
        if (step.Kind == SolverActionKind::OperateMechanism) {
            const auto point = game.ScreenPointForHandle(step.TargetId);
            ASSERT_TRUE(point.has_value()) << "handle of mechanism " << step.TargetId << " cannot be picked";
            if (step.Delta > 0) {
                game.Tap(*point);
            } else {
                game.RightTap(*point);
            }
        } else {
            const auto point = game.ScreenPointForTile(step.TargetId);
            ASSERT_TRUE(point.has_value()) << "tile " << step.TargetId << " cannot be picked";
            game.Tap(*point);
        }
        ASSERT_TRUE(game.WaitWhileBusy());
        seen.push_back(game.Controller->CurrentState().Packed);
        ASSERT_EQ(seen.back(), expected[i]) << "state after the step differs from the solver's";
    }
    EXPECT_TRUE(game.Controller->IsLevelCleared());
    EXPECT_FALSE(game.Controller->IsPlaying());
    EXPECT_EQ(game.Controller->MoveCount(), game.Controller->Progress().GetOptimalSteps(chapter));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(game.Hud.VictoryShown, 1);
    EXPECT_EQ(game.Hud.LastVictoryMoves, game.Controller->MoveCount());
    EXPECT_EQ(game.Hud.LastVictoryOptimum, game.Controller->Progress().GetOptimalSteps(chapter));
    EXPECT_EQ(game.Audio.Count("victory"), 1);
    EXPECT_GT(game.Audio.Count("footstep 0"), 0); // walks went through the protagonist's walk
    EXPECT_TRUE(game.Controller->Progress().IsLevelCompletedSaved(chapter));
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(chapter), game.Controller->MoveCount());
}

} // namespace Qiluan::Gameplay::Testing

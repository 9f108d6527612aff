// A clear killed at every file operation it makes (each fsync, rename and unlink of the settings, the
// archive and the resume record): after each kill the next run must show the chapter cleared, or take the
// attempt up again at its last move. Its own program, since it interposes those operations.
#include "FileOperationKills.h"
#include "GameHarness.h"
#include "tests/support/TempDir.h"

#include "core/PuzzleSolver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qiluan;
using namespace Qiluan::Gameplay;
using namespace Qiluan::Gameplay::Testing;

namespace {

// The tutorial: four moves, the last one the walk onto the goal.
constexpr int Chapter = 0;

GameHarness GameOn(const std::filesystem::path& dataDir) {
    Engine::EngineConfig config;
    config.DataDir = dataDir;
    return GameHarness({720, 1280}, {}, std::move(config));
}

std::vector<Core::SolverStep> Solution(const Core::LevelDefinition& level) {
    return Core::PuzzleSolver::SolveFromState(level, Core::PuzzleState::CreateInitial(level), 10'000'000,
                                              false)
        .Solution;
}

// In a child: plays all but the last move, then the last one with the kill armed at `operation`. Exits
// with the number of operations the clear made when it lived through them.
[[noreturn]] void PlayTheClear(const std::filesystem::path& dataDir, int operation) {
    GameHarness game = GameOn(dataDir);
    game.Controller->StartLevel(Chapter, false);
    const std::vector<Core::SolverStep> steps = Solution(*game.Controller->CurrentLevel());
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        if (!game.Execute(steps[i]) || !game.WaitWhileBusy()) {
            ::_exit(200);
        }
    }
    // The moves before are on disk (a kill at the clear is about the clear's own writes).
    game.Controller->FlushSaves();
    KillAtFileOperation(operation);
    game.Execute(steps.back());
    game.WaitWhileBusy();
    // The record's drop runs on the writer thread: counted once it is done.
    game.Controller->FlushSaves();
    const int seen = FileOperationsSeen();
    ::_exit(game.Controller->IsLevelCleared() ? std::min(seen, 199) : 201);
}

} // namespace

TEST(ClearKilled, AtEveryFileOperationTheClearOrTheAttemptSurvives) {
    // The attempt as it stands before the last move, which the resume record holds.
    Core::PuzzleState beforeLast{};
    int movesBeforeLast = 0;
    {
        GameHarness game;
        game.Controller->StartLevel(Chapter, false);
        const auto steps = Solution(*game.Controller->CurrentLevel());
        for (size_t i = 0; i + 1 < steps.size(); ++i) {
            ASSERT_TRUE(game.Execute(steps[i]));
            ASSERT_TRUE(game.WaitWhileBusy());
        }
        beforeLast = game.Controller->CurrentState();
        movesBeforeLast = game.Controller->MoveCount();
    }
    int killPoints = 0;
    int cleared = 0;
    int resumed = 0;
    for (int operation = 1;; ++operation) {
        TestSupport::TempDir dir;
        const pid_t child = ::fork();
        if (child == 0) {
            PlayTheClear(dir.Path(), operation);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) {
            ASSERT_TRUE(WIFEXITED(status)) << "operation " << operation;
            ASSERT_LT(WEXITSTATUS(status), 200) << "the child could not play the chapter";
            // Every operation of the clear has been a kill point once.
            EXPECT_EQ(WEXITSTATUS(status), operation - 1);
            break;
        }
        ++killPoints;
        SCOPED_TRACE("killed at file operation " + std::to_string(operation));
        GameHarness next = GameOn(dir.Path());
        if (next.Controller->Progress().IsLevelCompletedSaved(Chapter)) {
            ++cleared;
            EXPECT_EQ(next.Controller->Progress().GetBestStepsSaved(Chapter), movesBeforeLast + 1);
            continue;
        }
        next.Controller->StartLevel(Chapter, false);
        EXPECT_EQ(next.Controller->MoveCount(), movesBeforeLast)
            << "neither the clear nor the attempt survived";
        EXPECT_EQ(next.Controller->CurrentState(), beforeLast);
        ++resumed;
        ASSERT_LT(operation, 100) << "the clear never ends";
    }
    EXPECT_GE(killPoints, 6); // the settings and the archive: two fsyncs and a rename each
    EXPECT_GT(cleared, 0);
    EXPECT_GT(resumed, 0);
    std::cout << "[ figures ] " << killPoints << " kill points: " << resumed << " resumed at move "
              << movesBeforeLast << ", " << cleared << " cleared\n";
}

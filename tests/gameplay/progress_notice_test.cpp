// Progress that cannot be written is told to the player on screen, once a session: a clear whose keys
// could not be saved (a full disk, a data folder gone read-only), or a data folder found unusable at start.
// The victory panel shows no toasts, so the word comes when the next chapter's play begins.
#include "GameHarness.h"
#include "tests/support/TempDir.h"

#include "gameplay/GameplayTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Qiluan::Gameplay::Testing {
namespace {

Engine::EngineConfig WithDataDir(const TestSupport::TempDir& dir) {
    Engine::EngineConfig config;
    config.DataDir = dir.Path();
    return config;
}

void ClearChapter(GameHarness& game, int chapter) {
    game.Controller->StartLevel(chapter, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    for (const Core::SolverStep& step :
         Core::PuzzleSolver::SolveFromState(level, game.Controller->CurrentState(), 10'000'000, false)
             .Solution) {
        game.Execute(step);
        ASSERT_TRUE(game.WaitWhileBusy());
    }
    ASSERT_TRUE(game.Controller->IsLevelCleared());
}

long Notices(const GameHarness& game) {
    return std::count(game.Hud.Toasts.begin(), game.Hud.Toasts.end(), std::string(Texts::ProgressNotSaved));
}

TEST(ProgressNotice, AClearThatCannotBeWrittenIsToldOnceWhenPlayNextBegins) {
    TestSupport::TempDir dir;
    GameHarness game({720, 1280}, {}, WithDataDir(dir));
    game.Frame();
    // The folder stops taking files mid-session: here a plain file stands where it was.
    std::filesystem::remove_all(dir.Path());
    std::ofstream(dir.Path()) << "not a folder";
    ClearChapter(game, 0);
    EXPECT_EQ(Notices(game), 0) << "the victory panel would hide it";
    game.Controller->StartLevel(1, false);
    game.Frame();
    EXPECT_EQ(Notices(game), 1);
    EXPECT_EQ(game.Hud.Toasts.back(), Texts::ProgressNotSaved) << "the last word, not covered by another";
    ClearChapter(game, 1);
    game.Controller->StartLevel(2, false);
    game.Frame();
    EXPECT_EQ(Notices(game), 1) << "once a session";
    std::filesystem::remove(dir.Path());
}

TEST(ProgressNotice, AFolderUnusableAtStartIsToldAtTheFirstChapter) {
    TestSupport::TempDir dir;
    GameHarness game({720, 1280}, {}, WithDataDir(dir));
    game.Eng.NoteDataDirProblem("cannot be written: Read-only file system");
    game.Frame();
    game.Controller->StartLevel(0, false);
    game.Frame();
    EXPECT_EQ(Notices(game), 1);
    game.Controller->StartLevel(1, false);
    game.Frame();
    EXPECT_EQ(Notices(game), 1);
}

TEST(ProgressNotice, SavedProgressIsNeverToldAbout) {
    TestSupport::TempDir dir;
    GameHarness game({720, 1280}, {}, WithDataDir(dir));
    ClearChapter(game, 0);
    game.Controller->StartLevel(1, false);
    game.Frame();
    EXPECT_EQ(Notices(game), 0);
}

} // namespace
} // namespace Qiluan::Gameplay::Testing

// Resuming a chapter the player left mid-attempt: through a quit, the background, a restart and a clear.
#include "GameHarness.h"
#include "services/SaveKeys.h"
#include "tests/support/TempDir.h"

#include "core/PuzzleSolver.h"
#include "core/TangLevelCatalog.h"
#include "gameplay/ResumeRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Qiluan;
using namespace Qiluan::Gameplay;
using namespace Qiluan::Gameplay::Testing;

namespace {

// One run of the game on a data directory: destroying it is quitting.
class GameRun : public GameHarnessBase {
public:
    explicit GameRun(const std::filesystem::path& dataDir) : Eng(Config(dataDir)) {
        Eng.GetLog().SetSink([this](Engine::LogLevel level, std::string_view line) {
            if (level >= Engine::LogLevel::Warning) {
                Warnings.emplace_back(line);
            }
        });
        AttachController(Eng, {720, 1280}, {});
    }
    void Frame(float seconds = FrameSeconds) override {
        Eng.GetTime().Advance(seconds);
        Eng.GetInput().BeginFrame();
        Eng.RunScenePhases();
    }
    // Plays the first `count` steps of the shortest solution from the current state, waiting out each.
    void PlayOptimalSteps(int count) {
        const Core::LevelDefinition& level = *Controller->CurrentLevel();
        const auto steps =
            Core::PuzzleSolver::SolveFromState(level, Controller->CurrentState(), 10'000'000, false).Solution;
        ASSERT_GE(static_cast<int>(steps.size()), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(Execute(steps[static_cast<size_t>(i)]));
            ASSERT_TRUE(WaitWhileBusy());
        }
    }
    // The record once the writer has written what it was handed.
    std::optional<ResumeRecord> Saved() const {
        Controller->FlushSaves();
        return SavedOnDisk();
    }
    // The file as it is now, without waiting for the writer.
    std::optional<ResumeRecord> SavedOnDisk() const {
        return ResumeStore(Eng.DataDir(), Eng.GetLog()).Load();
    }

    mutable Engine::Engine Eng;
    std::vector<std::string> Warnings;

protected:
    Engine::Engine& EngineRef() const override { return Eng; }

private:
    static Engine::EngineConfig Config(const std::filesystem::path& dataDir) {
        Engine::EngineConfig c;
        c.DataDir = dataDir;
        c.LogThreshold = Engine::LogLevel::Warning;
        return c;
    }
};

} // namespace

// Moves made, the game quit: the next run starting that chapter (from the title or the drawer, with the
// intro) finds the attempt where it was left, and it plays on to the clear with the moves counted.
TEST(ResumeMidChapter, QuitAndStartTheSameChapterAgainResumesTheAttempt) {
    TestSupport::TempDir dir;
    Core::PuzzleState left{};
    int moves = 0;
    {
        GameRun first(dir.Path());
        first.Controller->StartLevel(1, false);
        first.PlayOptimalSteps(5);
        left = first.Controller->CurrentState();
        moves = first.Controller->MoveCount();
        ASSERT_EQ(moves, 5);
        // Saved at each move already, before any quit.
        const auto saved = first.Saved();
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->State, left);
        EXPECT_EQ(saved->MoveCount, moves);
    }
    GameRun second(dir.Path());
    EXPECT_EQ(second.Controller->CurrentState(),
              Core::PuzzleState::CreateInitial(second.Controller->Levels()[0]))
        << "the title shows chapter 0 as ever";
    // The title's start picks chapter 1 (chapter 0 cleared) and shows its intro.
    Services::RecordClearInKeys(second.Eng.GetSettings(), 0, 4);
    second.Controller->StartGameFromTitle();
    ASSERT_EQ(second.Controller->CurrentLevelIndex(), 1);
    EXPECT_EQ(second.Controller->CurrentState(), left);
    EXPECT_EQ(second.Controller->MoveCount(), moves);
    // The world is built in the resumed state: she stands on her tile.
    const NodeView* tile = second.Controller->FindNodeView(left.PlayerNodeId());
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(second.Controller->Protagonist(), nullptr);
    EXPECT_LT(glm::distance(second.Controller->Protagonist()->GetTransform().Position(),
                            tile->GetWalkSurfaceWorldPos()),
              0.05f);
    ASSERT_TRUE(second.Hud.PendingIntroDone);
    second.Hud.PendingIntroDone();
    ASSERT_TRUE(second.Controller->IsPlaying());

    const int rest =
        Core::PuzzleSolver::SolveFromState(second.Controller->Levels()[1], left, 10'000'000, false)
            .ShortestMacroSteps;
    second.PlayOptimalSteps(rest);
    EXPECT_TRUE(second.Controller->IsLevelCleared());
    EXPECT_EQ(second.Hud.LastVictoryMoves, moves + rest);
    EXPECT_EQ(second.Hud.LastVictoryMoves, second.Controller->Levels()[1].VerifiedOptimalSteps);
    EXPECT_FALSE(second.Saved().has_value()) << "a clear drops the record";
    EXPECT_TRUE(second.Warnings.empty());
}

// Another chapter started and left untouched keeps the record; a restart drops it; starting the chapter
// from the drawer without the intro resumes it too.
TEST(ResumeMidChapter, AnotherChapterKeepsTheRecordAndARestartDropsIt) {
    TestSupport::TempDir dir;
    {
        GameRun first(dir.Path());
        first.Controller->StartLevel(2, true);
        first.Hud.PendingIntroDone();
        first.PlayOptimalSteps(3);
        first.Controller->StartLevel(3, false); // looked at, no move made
        EXPECT_EQ(first.Controller->MoveCount(), 0);
    }
    {
        GameRun second(dir.Path());
        second.Controller->StartLevel(2, false);
        EXPECT_EQ(second.Controller->MoveCount(), 3);
        second.Controller->ResetCurrentLevel();
        EXPECT_EQ(second.Controller->MoveCount(), 0);
        EXPECT_FALSE(second.Saved().has_value()) << "a restart drops the record";
    }
    GameRun third(dir.Path());
    third.Controller->StartLevel(2, false);
    EXPECT_EQ(third.Controller->MoveCount(), 0);
    EXPECT_EQ(third.Controller->CurrentState(),
              Core::PuzzleState::CreateInitial(third.Controller->Levels()[2]));
}

// Going to the background saves the attempt; a walk under way then is not counted (the state changes only
// on arrival), and the hint steps still granted are kept.
TEST(ResumeMidChapter, BackgroundSavesAndAWalkUnderWayIsNotCountedYet) {
    TestSupport::TempDir dir;
    GameRun run(dir.Path());
    run.Controller->StartLevel(1, false);
    run.PlayOptimalSteps(2);
    const Core::PuzzleState before = run.Controller->CurrentState();
    run.Controller->FlushSaves();
    std::filesystem::remove(dir.Path() / ResumeFileName);

    // Start the next walk of the solution and leave in the middle of it.
    const auto steps =
        Core::PuzzleSolver::SolveFromState(*run.Controller->CurrentLevel(), before, 10'000'000, false)
            .Solution;
    size_t walk = 0;
    while (walk < steps.size() && steps[walk].Kind != Core::SolverActionKind::WalkToNode) {
        ASSERT_TRUE(run.Controller->ExecuteMechanismStep(steps[walk].TargetId, steps[walk].Delta));
        ASSERT_TRUE(run.WaitWhileBusy());
        ++walk;
    }
    ASSERT_LT(walk, steps.size());
    const Core::PuzzleState beforeWalk = run.Controller->CurrentState();
    const int movesBeforeWalk = run.Controller->MoveCount();
    run.Controller->ExecuteWalkToNode(steps[walk].TargetId);
    run.Frames(2);
    ASSERT_TRUE(run.Controller->Protagonist()->IsWalking());
    run.Eng.SetPauseReason(Engine::PauseReason::Background, true);
    // On disk before the app goes, without anyone waiting for the writer: the OS may end it now.
    auto saved = run.SavedOnDisk();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->State, beforeWalk);
    EXPECT_EQ(saved->MoveCount, movesBeforeWalk);
    run.Eng.SetPauseReason(Engine::PauseReason::Background, false);
    ASSERT_TRUE(run.WaitWhileBusy());
    saved = run.Saved();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->MoveCount, movesBeforeWalk + 1) << "the arrival saves the walk";
    EXPECT_EQ(saved->State, run.Controller->CurrentState());
}

// A record that does not fit is ignored with a warning and the chapter starts afresh; the next move
// replaces it.
TEST(ResumeMidChapter, RecordsThatDoNotFitStartTheChapterAfresh) {
    const std::vector<Core::LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    const Core::PuzzleState start1 = Core::PuzzleState::CreateInitial(levels[1]);
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Warning; // empty: no warning
    };
    const Case cases[] = {
        {"damaged", SerializeResumeRecord({levels[1].Id, start1, 4, 0}).substr(0, 40), "cut short"},
        {"a state chapter 1 cannot reach",
         SerializeResumeRecord({levels[1].Id, start1.WithAltarSealMask(0xFF), 4, 0}), "cannot reach"},
        {"a tile chapter 1 does not have",
         SerializeResumeRecord({levels[1].Id, start1.WithPlayer(200), 4, 0}), "cannot reach"},
        {"another chapter's",
         SerializeResumeRecord({levels[2].Id, Core::PuzzleState::CreateInitial(levels[2]), 4, 0}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestSupport::TempDir dir;
        std::ofstream(dir.Path() / ResumeFileName, std::ios::binary) << c.Bytes;
        GameRun run(dir.Path());
        run.Controller->StartLevel(1, false);
        EXPECT_EQ(run.Controller->CurrentState(), start1);
        EXPECT_EQ(run.Controller->MoveCount(), 0);
        if (*c.Warning == '\0') {
            EXPECT_TRUE(run.Warnings.empty());
        } else {
            ASSERT_EQ(run.Warnings.size(), 1u);
            EXPECT_NE(run.Warnings[0].find(c.Warning), std::string::npos) << run.Warnings[0];
        }
        run.PlayOptimalSteps(1);
        const auto saved = run.Saved();
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->ChapterId, levels[1].Id);
        EXPECT_EQ(saved->MoveCount, 1);
    }
}

// The nudges' idle timer counts time in the foreground only: an hour in the background is no idling.
TEST(ResumeMidChapter, TheIdleTimerStandsStillInTheBackground) {
    TestSupport::TempDir dir;
    GameRun run(dir.Path());
    run.Controller->StartLevel(1, false);
    for (int i = 0; i < 20 * 4; ++i) {
        run.Frame(0.25f);
    }
    run.Eng.SetPauseReason(Engine::PauseReason::Background, true);
    for (int i = 0; i < 60; ++i) {
        run.Frame(60.0f);
    }
    run.Eng.SetPauseReason(Engine::PauseReason::Background, false);
    for (int i = 0; i < 4 * 4; ++i) {
        run.Frame(0.25f);
    }
    EXPECT_TRUE(run.Hud.Nudges.empty()) << "24 s in the foreground";
    for (int i = 0; i < 2 * 4; ++i) {
        run.Frame(0.25f);
    }
    EXPECT_EQ(run.Hud.Nudges.size(), 1u);
}

namespace {

// Where every wheel, bridge and tile of the world stands, as drawn.
struct WorldPose {
    std::vector<float> MechanismValues;
    std::vector<glm::mat4> MechanismMatrices;
    std::vector<glm::vec3> TileSurfaces;
};

WorldPose PoseOf(const GameRun& run) {
    WorldPose pose;
    const Core::LevelDefinition& level = *run.Controller->CurrentLevel();
    for (const Core::MechanismDef& mech : level.Mechanisms) {
        const MechanismView* view = run.Controller->FindMechanismView(mech.Id);
        EXPECT_NE(view, nullptr) << "mechanism " << mech.Id;
        if (view != nullptr) {
            pose.MechanismValues.push_back(view->CurrentVisualValue());
            pose.MechanismMatrices.push_back(view->GetTransform().LocalToWorld());
        }
    }
    for (const Core::NodeDef& node : level.Nodes) {
        const NodeView* view = run.Controller->FindNodeView(node.Id);
        EXPECT_NE(view, nullptr) << "node " << node.Id;
        if (view != nullptr) {
            pose.TileSurfaces.push_back(view->GetWalkSurfaceWorldPos());
        }
    }
    return pose;
}

} // namespace

// The world of a resumed attempt is drawn as the attempt left it: every mechanism in its resumed pose (not
// its starting one) and every riding tile with it, exactly as when the same moves were played straight
// through, so the next turn eases from there by one step.
TEST(ResumeMidChapter, TheResumedWorldStandsAsTheMovesLeftIt) {
    struct Case {
        int Chapter;
        int Moves;
    };
    for (const Case c : {Case{0, 2}, Case{1, 9}, Case{2, 6}, Case{5, 7}}) {
        SCOPED_TRACE("chapter " + std::to_string(c.Chapter) + " after " + std::to_string(c.Moves) + " moves");
        TestSupport::TempDir dir;
        WorldPose played;
        Core::PuzzleState left{};
        {
            GameRun first(dir.Path());
            first.Controller->StartLevel(c.Chapter, false);
            first.PlayOptimalSteps(c.Moves);
            for (int i = 0; i < 120; ++i) {
                first.Frame();
            }
            left = first.Controller->CurrentState();
            ASSERT_NE(left, Core::PuzzleState::CreateInitial(first.Controller->Levels()[c.Chapter]));
            played = PoseOf(first);
        }
        GameRun second(dir.Path());
        second.Controller->StartLevel(c.Chapter, false);
        ASSERT_EQ(second.Controller->CurrentState(), left);
        const WorldPose resumed = PoseOf(second);
        ASSERT_EQ(resumed.MechanismValues.size(), played.MechanismValues.size());
        ASSERT_EQ(resumed.TileSurfaces.size(), played.TileSurfaces.size());
        for (size_t i = 0; i < played.MechanismValues.size(); ++i) {
            EXPECT_NEAR(resumed.MechanismValues[i], played.MechanismValues[i], 1e-3f) << "mechanism #" << i;
            for (int col = 0; col < 4; ++col) {
                EXPECT_LT(glm::distance(resumed.MechanismMatrices[i][col], played.MechanismMatrices[i][col]),
                          1e-3f)
                    << "mechanism #" << i << ", column " << col;
            }
        }
        for (size_t i = 0; i < played.TileSurfaces.size(); ++i) {
            EXPECT_LT(glm::distance(resumed.TileSurfaces[i], played.TileSurfaces[i]), 1e-3f) << "tile #" << i;
        }
    }
}

// 启程 takes up the saved attempt even when it is not the first uncleared chapter's, says so on the title
// (the choice the interface reads) and tells the player once play starts; returning to the title from play
// keeps the attempt for the next 启程.
TEST(ResumeMidChapter, StartFromTitleContinuesTheSavedAttemptsChapter) {
    TestSupport::TempDir dir;
    {
        GameRun first(dir.Path());
        EXPECT_EQ(first.Controller->TitleStartChoice().Chapter, 0);
        EXPECT_EQ(first.Controller->TitleStartChoice().ResumeMoves, 0) << "nothing saved: a fresh 启程";
        first.Controller->StartLevel(2, false);
        first.PlayOptimalSteps(3);
        first.Controller->ReturnToTitle();
        EXPECT_FALSE(first.Controller->IsPlaying());
        EXPECT_EQ(first.Controller->TitleStartChoice().Chapter, 2);
        EXPECT_EQ(first.Controller->TitleStartChoice().ResumeMoves, 3);
    }
    GameRun second(dir.Path());
    // Chapter 0 is not cleared, yet the attempt of chapter 2 is what 启程 opens.
    EXPECT_EQ(second.Controller->TitleStartChoice().Chapter, 2);
    EXPECT_EQ(second.Controller->TitleStartChoice().ResumeMoves, 3);
    second.Controller->StartGameFromTitle();
    ASSERT_EQ(second.Controller->CurrentLevelIndex(), 2);
    EXPECT_EQ(second.Controller->MoveCount(), 3);
    EXPECT_TRUE(second.Hud.Toasts.empty()) << "told when play starts, not under the poem";
    ASSERT_TRUE(second.Hud.PendingIntroDone);
    second.Hud.PendingIntroDone();
    ASSERT_FALSE(second.Hud.Toasts.empty());
    EXPECT_EQ(second.Hud.Toasts.back(), "续接上回 · 第 3 步");

    // A fresh start says nothing of the kind.
    second.Hud.Toasts.clear();
    second.Controller->StartLevel(3, false);
    for (const std::string& toast : second.Hud.Toasts) {
        EXPECT_EQ(toast.find("续接上回"), std::string::npos) << toast;
    }
    EXPECT_TRUE(second.Warnings.empty());
}

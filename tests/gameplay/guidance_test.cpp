// Guidance in the running game: the prologue guided step by step through pointer input, paid hints that
// always show the next optimal step (chapter 5's start included), grants that arrive too late, retry for
// rank, and the nudges as the interface sees them.
#include "GameHarness.h"

#include "core/DistanceTable.h"
#include "gameplay/GuidancePrompts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <utility>

namespace Qiluan::Gameplay::Testing {
namespace {

using Core::SolverActionKind;
using Core::SolverStep;

// Frames until the chapter's guidance table is ready (the build runs on its own thread).
void WaitForTable(GameHarness& game, int chapter) {
    for (int i = 0; i < 10000 && !game.Controller->DistanceTables().IsReady(chapter); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(game.Controller->DistanceTables().IsReady(chapter));
    game.Frame(); // the next query takes it up
}

// Where the beacon must stand for a step: the target tile's walk surface or the handle.
glm::vec3 BeaconSpot(GameHarness& game, const SolverStep& step) {
    return step.Kind == SolverActionKind::WalkToNode
               ? game.Controller->GetNodeWorldCenter(step.TargetId)
               : game.Controller->GetMechanismHandleWorldPos(step.TargetId);
}

void ExpectBeaconOn(GameHarness& game, const SolverStep& step) {
    ASSERT_TRUE(game.Controller->ActiveGuidedStep().has_value());
    EXPECT_EQ(*game.Controller->ActiveGuidedStep(), step);
    EXPECT_TRUE(game.Beacon.Active);
    EXPECT_EQ(game.Beacon.IsMechanism, step.Kind == SolverActionKind::OperateMechanism);
    EXPECT_EQ(game.Beacon.Direction, step.Kind == SolverActionKind::WalkToNode ? 1 : step.Delta);
    const glm::vec3 spot = BeaconSpot(game, step);
    EXPECT_LT(glm::distance(game.Beacon.Position, spot), 1e-4f);
}

void Perform(GameHarness& game, const SolverStep& step) {
    ASSERT_TRUE(game.Execute(step)) << step.Note;
    ASSERT_TRUE(game.WaitWhileBusy());
}

// The prologue by taps alone, following the beacon: before every tap it stands on the solver's next step,
// and the teaching prompts come in the order of the steps.
TEST(PrologueGuidance, BeaconOnEveryStepAndThePromptsInOrder) {
    GameHarness game;
    game.Controller->StartLevel(0, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    const std::vector<SolverStep> solution =
        Core::PuzzleSolver::SolveFromState(level, game.Controller->CurrentState(), 1'000'000, false).Solution;
    ASSERT_EQ(solution.size(), 4u);
    for (size_t i = 0; i < solution.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + solution[i].Note);
        ASSERT_TRUE(game.WaitWhileBusy());
        ExpectBeaconOn(game, solution[i]);
        EXPECT_EQ(game.Controller->LastGuideSource(), GuideSource::Table);
        const SolverStep step = *game.Controller->ActiveGuidedStep();
        if (step.Kind == SolverActionKind::OperateMechanism) {
            const auto point = game.ScreenPointForHandle(step.TargetId);
            ASSERT_TRUE(point.has_value());
            step.Delta > 0 ? game.Tap(*point) : game.RightTap(*point);
        } else {
            const auto point = game.ScreenPointForTile(step.TargetId);
            ASSERT_TRUE(point.has_value());
            game.Tap(*point);
        }
        ASSERT_TRUE(game.WaitWhileBusy());
    }
    EXPECT_TRUE(game.Controller->IsLevelCleared());
    EXPECT_FALSE(game.Beacon.Active) << "the beacon goes at the clear";
    EXPECT_FALSE(game.Controller->IsGuidanceActive());
    std::vector<std::string> prompts;
    for (const std::string& toast : game.Hud.Toasts) {
        for (const SolverStep& step : solution) {
            if (toast == FormatTutorialPrompt(level, step)) {
                prompts.push_back(toast);
                break;
            }
        }
    }
    const std::vector<std::string> expected{"轻触金色玉玺 · 启步生莲", "轻触或滑动青玉转轮 · 借视错觉成桥",
                                            "踏过星桥 · 点亮蓬莱玉玺", "莲台已开 · 轻触金莲入阙破局"};
    EXPECT_EQ(prompts, expected);
    // The prologue's guidance is free and never nudges.
    EXPECT_EQ(game.Controller->Progress().TotalAdHintsUsed(), 0);
    EXPECT_TRUE(game.Hud.Nudges.empty());
}

// Without hint steps a main chapter shows no beacon and runs no search.
TEST(HintGuidance, NoBeaconWithoutHintSteps) {
    GameHarness game;
    game.Controller->StartLevel(2, false);
    game.Frame();
    game.Controller->ExecuteMechanismStep(game.Controller->CurrentLevel()->Mechanisms[0].Id, 1);
    EXPECT_FALSE(game.Controller->IsGuidanceActive());
    EXPECT_FALSE(game.Beacon.Active);
    EXPECT_EQ(game.Controller->LastGuideSource(), GuideSource::None);
}

// Chapter 5's start, where the bounded search gives up: the grant shows the beacon on the first optimal
// step with its prompt, the live count is the exact 42, and the beacon follows the solution until the
// steps are used up.
TEST(HintGuidance, AGrantAtChapterFivesStartShowsTheWayAndRunsOut) {
    GameHarness game;
    game.Controller->StartLevel(5, false);
    game.Frame();
    WaitForTable(game, 5);
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    EXPECT_EQ(game.Controller->GetLiveRemainingOptimalSteps(), 42);
    EXPECT_EQ(game.Controller->LastGuideSource(), GuideSource::Table);

    std::vector<std::pair<bool, std::string>> answers;
    game.Controller->RequestRewardedAdHint(
        [&](bool granted, const std::string& m) { answers.emplace_back(granted, m); });
    ASSERT_EQ(game.PreviewAds.Sessions.size(), 1u);
    EXPECT_EQ(game.PreviewAds.Sessions[0]->Placement(), "hint_" + level.Id);
    game.PreviewAds.Grant();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].first);
    EXPECT_EQ(answers[0].second, "天机指引已开启（+3 步最优破局）");
    EXPECT_EQ(game.Controller->AdHintStepsRemaining(), 3);
    EXPECT_EQ(game.Controller->Progress().TotalAdHintsUsed(), 1);
    EXPECT_EQ(game.Eng.GetSettings().GetInt("QLN_AdHintsUsed"), 1);
    EXPECT_EQ(game.Audio.Calls.back(), "optical");

    const Core::DistanceTable exact = Core::DistanceTable::Build(level);
    for (int spent = 0; spent < 3; ++spent) {
        SCOPED_TRACE("hint step " + std::to_string(spent + 1));
        const auto expected = exact.NextStep(game.Controller->CurrentState());
        ASSERT_TRUE(expected.has_value());
        game.Frame(); // the beacon catches up with a target that came to rest in the last frame
        ExpectBeaconOn(game, *expected);
        EXPECT_EQ(game.Hud.Toasts.back(), FormatAdHintPrompt(level, *expected, 3 - spent));
        EXPECT_EQ(game.Controller->GetLiveRemainingOptimalSteps(), 42 - spent);
        Perform(game, *expected);
    }
    EXPECT_EQ(game.Controller->AdHintStepsRemaining(), 0);
    EXPECT_FALSE(game.Beacon.Active);
    EXPECT_FALSE(game.Controller->IsGuidanceActive());
    EXPECT_EQ(game.Controller->ActiveHintNudgeBubble(), "乘胜追击 · 再看一次续 3 步");
    EXPECT_EQ(game.Controller->GetLiveRemainingOptimalSteps(), 39);
}

// The grant can come before chapter 5's table is built, where the bounded search finds no way: the beacon
// and its prompt come as soon as the table is ready, not only after the player's next move.
TEST(HintGuidance, AGrantBeforeTheTableIsBuiltShowsTheWayOnceItIsReady) {
    GameHarness game;
    // Declared after the game, so a failed check opens it before the game waits for its build.
    struct Gate {
        std::promise<void> Open;
        std::shared_future<void> Opened = Open.get_future().share();
        bool Released = false;
        void Release() {
            if (!std::exchange(Released, true)) {
                Open.set_value();
            }
        }
        ~Gate() { Release(); }
    } gate;
    game.Controller->DistanceTables().SetBuildFunction(
        [opened = gate.Opened](const Core::LevelDefinition& level) {
            opened.wait();
            return Core::DistanceTable::Build(level);
        });
    game.Controller->StartLevel(5, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    const Core::PuzzleState start = game.Controller->CurrentState();

    game.Controller->RequestRewardedAdHint({});
    game.PreviewAds.Grant();
    ASSERT_EQ(game.Controller->AdHintStepsRemaining(), 3);
    game.Frame();
    EXPECT_FALSE(game.Beacon.Active) << "the held-back table cannot have answered yet";
    EXPECT_NE(game.Controller->LastGuideSource(), GuideSource::BoundedSearch)
        << "the grant's frame waits for the table instead of searching on the game thread";
    EXPECT_EQ(game.Controller->GetLiveRemainingOptimalSteps(), -1) << "not known until the table is";
    EXPECT_NE(game.Controller->LastGuideSource(), GuideSource::BoundedSearch);

    gate.Release();
    WaitForTable(game, 5);
    game.Frame();
    const auto expected = Core::DistanceTable::Build(level).NextStep(start);
    ASSERT_TRUE(expected.has_value());
    ExpectBeaconOn(game, *expected);
    EXPECT_EQ(game.Hud.Toasts.back(), FormatAdHintPrompt(level, *expected, 3));
    EXPECT_EQ(game.Controller->GetLiveRemainingOptimalSteps(), level.VerifiedOptimalSteps);
    EXPECT_EQ(game.Controller->AdHintStepsRemaining(), 3) << "no step is spent by waiting";
}

// A video's answer comes later than its request: when the attempt it was asked in has ended (restarted,
// another chapter, cleared), the grant is dropped and the requester still hears once.
TEST(HintGuidance, ALateGrantIsDroppedAndStillAnswered) {
    struct Case {
        const char* Name;
        std::function<void(GameHarness&)> Meanwhile;
    };
    const Case cases[] = {
        {"restart",
         [](GameHarness& g) {
             g.Controller->ResetCurrentLevel();
         }},
        {"another chapter",
         [](GameHarness& g) {
             g.Controller->StartLevel(2, false);
         }},
        {"the same chapter loaded again",
         [](GameHarness& g) {
             g.Controller->StartLevel(1, false);
         }},
        {"cleared",
         [](GameHarness& g) {
             const Core::LevelDefinition& level = *g.Controller->CurrentLevel();
             const Core::SolverReport report =
                 Core::PuzzleSolver::SolveFromState(level, g.Controller->CurrentState(), 10'000'000, false);
             for (const SolverStep& step : report.Solution) {
                 Perform(g, step);
             }
             ASSERT_TRUE(g.Controller->IsLevelCleared());
         }},
        {"nothing (the grant lands)",
         [](GameHarness&) {
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GameHarness game;
        game.Controller->StartLevel(1, false);
        game.Frame();
        // A grant that lands shows its beacon at once only when the chapter's table is there (otherwise
        // when it comes): waited for, so a slow machine tests the same thing.
        WaitForTable(game, 1);
        std::vector<std::pair<bool, std::string>> answers;
        game.Controller->RequestRewardedAdHint(
            [&](bool granted, const std::string& m) { answers.emplace_back(granted, m); });
        ASSERT_EQ(game.PreviewAds.Sessions.size(), 1u);
        c.Meanwhile(game);
        game.PreviewAds.Grant();
        ASSERT_EQ(answers.size(), 1u);
        const bool lands = std::string(c.Name).rfind("nothing", 0) == 0;
        EXPECT_EQ(answers[0].first, lands);
        EXPECT_EQ(game.Controller->AdHintStepsRemaining(), lands ? 3 : 0);
        EXPECT_EQ(game.Controller->Progress().TotalAdHintsUsed(), lands ? 1 : 0);
        EXPECT_EQ(game.Controller->IsGuidanceActive(), lands);
        if (!lands) {
            EXPECT_EQ(answers[0].second, "当前无需激励指引");
        }
        // The service is free for the next request either way.
        EXPECT_FALSE(game.Platform->IsAdRequestInFlight());
    }
}

// A video (with its end card) that keeps the game in the background longer than the request's time-out:
// the time away does not count, the answer has its grace after the return, and a reward that comes then
// lands in the attempt it was asked for. Without an answer the grace ends the request.
TEST(HintGuidance, TimeInTheBackgroundDoesNotVoidAVideo) {
    using Services::TapPlatformService;
    GameHarness game;
    game.Controller->StartLevel(1, false);
    game.Frame();
    std::vector<std::pair<bool, std::string>> answers;
    auto ask = [&] {
        game.Controller->RequestRewardedAdHint(
            [&](bool granted, const std::string& m) { answers.emplace_back(granted, m); });
    };
    auto awayFor = [&](double seconds) {
        game.Eng.SetPauseReason(Engine::PauseReason::Background, true);
        game.PlatformSeconds += seconds; // no frame runs in the background
        game.Eng.SetPauseReason(Engine::PauseReason::Background, false);
    };
    ask();
    awayFor(TapPlatformService::RequestTimeoutSeconds + 30.0);
    game.Frame();
    EXPECT_TRUE(answers.empty()) << "answered on the first frame back";
    game.PlatformSeconds += TapPlatformService::ForegroundGraceSeconds - 0.5;
    game.Frame();
    game.PreviewAds.Grant();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].first);
    EXPECT_EQ(game.Controller->AdHintStepsRemaining(), 3);
    EXPECT_EQ(game.Controller->Progress().TotalAdHintsUsed(), 1);
    for (const std::string& toast : game.Hud.Toasts) {
        EXPECT_NE(toast, "广告暂不可用：等待超时");
    }

    answers.clear();
    ask();
    awayFor(200.0);
    game.Frame();
    EXPECT_TRUE(answers.empty());
    game.PlatformSeconds += TapPlatformService::ForegroundGraceSeconds + 0.1;
    game.Frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(false, std::string("广告暂不可用：等待超时")));
    EXPECT_EQ(game.Hud.Toasts.back(), "广告暂不可用：等待超时");
    EXPECT_EQ(game.Controller->AdHintStepsRemaining(), 3) << "the first grant stays";
    // The video that never answered is over: a reward it sends after all finds its session closed.
    game.PreviewAds.Grant();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(game.Controller->AdHintStepsRemaining(), 3);
}

TEST(HintGuidance, RequestsThatCannotBeGrantedSayWhy) {
    GameHarness game;
    std::vector<std::string> answers;
    auto record = [&](bool granted, const std::string& m) {
        EXPECT_FALSE(granted);
        answers.push_back(m);
    };
    game.Controller->StartLevel(0, false); // the prologue's guidance is free
    game.Controller->RequestRewardedAdHint(record);
    game.Controller->RequestRewardedAdRetryForRank(record);
    game.Controller->StartLevel(3, false);
    game.Controller->RequestRewardedAdHint([](bool, const std::string&) {});
    game.Controller->RequestRewardedAdHint(record); // the first video still plays
    ASSERT_EQ(game.PreviewAds.Sessions.size(), 1u);
    game.PreviewAds.Sessions[0]->Cancel("未完整观看激励视频，未发放指引");
    const std::vector<std::string> expected{"当前无需激励指引", "当前章节无需冲榜指引", "广告加载中，请稍候"};
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(game.Hud.Toasts.back(), "未完整观看激励视频，未发放指引");
    EXPECT_EQ(game.Controller->AdHintStepsRemaining(), 0);

    // Without platform services there is no video to ask for.
    Engine::Engine engine;
    auto& bare = engine.GetScene().CreateObject("TangGame").AddComponent<TangGameController>();
    bare.StartLevel(2, false);
    bool heard = false;
    bare.RequestRewardedAdHint([&](bool granted, const std::string& m) {
        heard = true;
        EXPECT_FALSE(granted);
        EXPECT_EQ(m, "当前无需激励指引");
    });
    EXPECT_TRUE(heard);
}

TEST(HintGuidance, RetryForRankRestartsTheClearedChapterWithGuidance) {
    GameHarness game;
    game.Controller->StartLevel(0, false);
    game.Frame();
    // Chapter 1 cleared by its solution.
    game.Controller->StartLevel(1, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    for (const SolverStep& step :
         Core::PuzzleSolver::SolveFromState(level, game.Controller->CurrentState(), 10'000'000, false)
             .Solution) {
        Perform(game, step);
    }
    ASSERT_TRUE(game.Controller->IsLevelCleared());
    std::vector<bool> answers;
    game.Controller->RequestRewardedAdRetryForRank(
        [&](bool granted, const std::string&) { answers.push_back(granted); });
    ASSERT_EQ(game.PreviewAds.Sessions.size(), 1u);
    EXPECT_EQ(game.PreviewAds.Sessions[0]->Placement(), "rank_retry_" + level.Id);
    game.PreviewAds.Grant();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(game.Controller->IsLevelCleared());
    EXPECT_TRUE(game.Controller->IsPlaying());
    EXPECT_EQ(game.Controller->MoveCount(), 0);
    EXPECT_EQ(game.Controller->AdHintStepsRemaining(), 3);
    EXPECT_EQ(game.Controller->Progress().TotalAdHintsUsed(), 1);
    const auto first = Core::DistanceTable::Build(level).NextStep(Core::PuzzleState::CreateInitial(level));
    ASSERT_TRUE(first.has_value());
    ExpectBeaconOn(game, *first);
    EXPECT_EQ(game.Hud.Toasts.back(), "冲榜模式开启：已携 3 步开局天机指引");
}

// The nudges as the interface sees them: refusals raise the mild then the strong bubble, the strong one
// opens the offer by itself once; a grant takes the bubble down.
TEST(HintNudgesInPlay, RefusalsNudgeAndAGrantClearsTheBubble) {
    GameHarness game;
    game.Controller->StartLevel(1, false);
    game.Frame();
    for (int i = 0; i < 6; ++i) {
        game.Controller->ExecuteMechanismStep(42, 1); // no such mechanism: refused
    }
    const std::vector<std::string> expected{"屡次受阻？点此看广告领 3 步实时指引",
                                            "机关重重？点此亮出破局指引", "机关重重？点此亮出破局指引"};
    EXPECT_EQ(game.Hud.Nudges, expected);
    ASSERT_EQ(game.Hud.Modals.size(), 1u);
    EXPECT_EQ(game.Hud.Modals[0].first, "机 关 重 重");
    EXPECT_EQ(game.Hud.Modals[0].second, "此处连环机关需巧妙配合，观看激励视频即可实时高亮 3 步破局走法");
    EXPECT_TRUE(game.Controller->IsHintNudgeHighlighted());

    game.Controller->RequestRewardedAdHint({});
    game.PreviewAds.Grant();
    EXPECT_FALSE(game.Controller->IsHintNudgeHighlighted());
    EXPECT_TRUE(game.Controller->ActiveHintNudgeBubble().empty());
    EXPECT_TRUE(game.Hud.NudgeBubbles.empty());
    // While hint steps remain, refusals say nothing more.
    game.Controller->ExecuteMechanismStep(42, 1);
    EXPECT_EQ(game.Hud.Nudges.size(), expected.size());
}

} // namespace
} // namespace Qiluan::Gameplay::Testing

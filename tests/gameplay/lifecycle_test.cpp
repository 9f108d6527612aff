// Controller start-up, chapter loading, restarts and their nudges, keys and the idle nudge.
#include "GameHarness.h"
#include "core/TangLevelCatalog.h"

#include "audio/TangAudioEngine.h"
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

namespace Qiluan::Gameplay::Testing {
namespace {

TEST(ControllerLifecycle, StartUpBuildsChapterZeroBehindTheTitleScreen) {
    GameHarness game;
    TangGameController& c = *game.Controller;
    EXPECT_EQ(c.Levels().size(), 6u);
    ASSERT_NE(c.CurrentLevel(), nullptr);
    EXPECT_EQ(c.CurrentLevel()->Index, 0);
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(game.Hud.TitleShown, 1);
    EXPECT_EQ(game.Audio.Calls.front(), "title");
    EXPECT_EQ(game.Eng.TargetFrameRate(), 60);
    ASSERT_NE(c.MainCamera(), nullptr);
    EXPECT_EQ(game.Eng.GetScene().MainCamera(), c.MainCamera());
    EXPECT_NE(game.Eng.GetScene().Find("World_" + c.CurrentLevel()->Id), nullptr);
    // The platform is ready before the interface is built, and the interface before the title shows.
    EXPECT_EQ(game.Startup, (StartupLog{"platform", "hud", "title screen"}));
    // The interface is handed the game's view, which answers for this controller.
    ASSERT_NE(game.Hud.InitializedWith, nullptr);
    EXPECT_EQ(&game.Hud.InitializedWith->Levels(), &c.Levels());
    EXPECT_EQ(c.Platform(), game.Platform.get());
}

TEST(ControllerLifecycle, StartFromTitleOpensTheFirstUnfinishedChapterWithItsIntro) {
    struct Case {
        std::vector<int> Completed;
        int Expected;
    };
    const Case cases[] = {
        {{}, 0}, {{0, 1}, 2}, {{0, 2, 3}, 1}, {{0, 1, 2, 3, 4}, 5}, {{0, 1, 2, 3, 4, 5}, 0}};
    for (const Case& k : cases) {
        GameHarness game;
        for (int chapter : k.Completed) {
            game.Eng.GetSettings().SetInt("QLN_Clear_" + std::to_string(chapter), 1);
        }
        game.Controller->StartGameFromTitle();
        EXPECT_EQ(game.Controller->CurrentLevel()->Index, k.Expected);
        EXPECT_FALSE(game.Controller->IsPlaying()) << "the intro plays first";
        EXPECT_TRUE(game.Hud.PendingIntroDone);
    }
}

TEST(ControllerLifecycle, OptimalStepsComeFromTheChaptersWithFallback) {
    GameHarness game;
    for (const Core::LevelDefinition& level : game.Controller->Levels()) {
        ASSERT_GT(level.VerifiedOptimalSteps, 0) << level.Id;
        EXPECT_EQ(game.Controller->Progress().GetOptimalSteps(level.Index), level.VerifiedOptimalSteps);
    }
    EXPECT_EQ(game.Controller->Progress().GetOptimalSteps(6), 25);
    EXPECT_EQ(game.Controller->Progress().GetOptimalSteps(-1), 25);
    // A chapter nobody has verified gets the boards' default too.
    std::vector<Core::LevelDefinition> unverified = Core::TangLevelCatalog::CreateAllLevels();
    unverified[2].VerifiedOptimalSteps = 0;
    GameHarness other(std::move(unverified));
    EXPECT_EQ(other.Controller->Progress().GetOptimalSteps(2), 25);
    EXPECT_EQ(other.Controller->Progress().GetOptimalSteps(3), 29);
    EXPECT_EQ(CountBits(0), 0);
    EXPECT_EQ(CountBits(0b1011), 3);
}

TEST(ControllerLifecycle, StartLevelClampsAndIntroStartsPlayWhenItEnds) {
    GameHarness game;
    TangGameController& c = *game.Controller;
    // There are six chapters, so 9 is clamped to 5, and further down -3 is clamped to 0.
    c.StartLevel(9, true);
    EXPECT_EQ(c.CurrentLevel()->Index, 5);
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(game.Audio.Calls.back(), "chapter 5");
    // Asserted because calling an empty std::function throws.
    ASSERT_TRUE(game.Hud.PendingIntroDone);
    game.Hud.PendingIntroDone();
    EXPECT_TRUE(c.IsPlaying());

    c.StartLevel(-3, false);
    EXPECT_EQ(c.CurrentLevel()->Index, 0);
    EXPECT_TRUE(c.IsPlaying());

    // The preview clamps its index as well, but it has no intro to wait for and is playable at
    // once.
    c.LoadLevelForPreview(42);
    EXPECT_EQ(c.CurrentLevel()->Index, 5);
    EXPECT_TRUE(c.IsPlaying());
    // Only one world exists after reloading (the previous ones go at the end of the frame).
    game.Frame();
    int worlds = 0;
    for (Engine::GameObject* obj : game.Eng.GetScene().Objects()) {
        worlds += obj->Name().rfind("World_", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(worlds, 1);
}

// Makes `moves` accepted moves: mechanism steps where one is possible, else walks to a neighbouring tile.
void MakeMoves(GameHarness& game, int moves) {
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    for (int done = 0; done < moves; ++done) {
        // A failed ASSERT leaves only this helper, so the calling test carries on with its own
        // checks.
        ASSERT_TRUE(game.WaitWhileBusy());
        const int before = game.Controller->MoveCount();
        for (const auto& mech : level.Mechanisms) {
            // The backward step is tried only if the forward one is refused, and the break limits
            // each round to one accepted step.
            if (game.Controller->ExecuteMechanismStep(mech.Id, 1) ||
                game.Controller->ExecuteMechanismStep(mech.Id, -1)) {
                break;
            }
        }
        // An unchanged count means that no mechanism could move, so a walk has to supply the move.
        if (game.Controller->MoveCount() == before) {
            const int here = game.Controller->CurrentState().PlayerNodeId();
            for (const auto& node : level.Nodes) {
                // Trigger tiles are left out so that the filler moves do not set off arrival
                // effects. The path is checked first, because a refused walk would not count as a
                // move.
                if (node.Id != here && Core::PuzzleGraphEngine::IsWalkableNode(node) &&
                    !Core::PuzzleGraphEngine::IsInteractiveTriggerNode(node) &&
                    Core::PuzzleGraphEngine::FindWalkPath(level, game.Controller->CurrentState(), here,
                                                          node.Id)) {
                    game.Controller->ExecuteWalkToNode(node.Id);
                    break;
                }
            }
        }
        // Checked before the wait: the move has to be counted when it is accepted, even if a walk
        // is still under way.
        ASSERT_EQ(game.Controller->MoveCount(), before + 1) << "could not make move " << done + 1;
        ASSERT_TRUE(game.WaitWhileBusy());
    }
}

TEST(ControllerLifecycle, RestartNudgesFollowMovesAndRestartCount) {
    struct Case {
        int Chapter;
        int Moves;
        std::vector<size_t> NudgesAfterEachRestart;
        int ResetCount;
    };
    const Case cases[] = {
        {1, 4, {1, 2}, 2}, {1, 2, {0, 1}, 2}, {0, 4, {0, 0}, 0}, // the prologue never counts or nudges
    };
    for (const Case& k : cases) {
        GameHarness game;
        game.Controller->StartLevel(k.Chapter, false);
        game.Frame();
        for (size_t r = 0; r < k.NudgesAfterEachRestart.size(); ++r) {
            MakeMoves(game, k.Moves);
            game.Controller->ResetCurrentLevel();
            EXPECT_EQ(game.Controller->MoveCount(), 0);
            EXPECT_EQ(game.Hud.Toasts.back(), "局势已复原，请再思天机");
            EXPECT_EQ(game.Hud.Nudges.size(), k.NudgesAfterEachRestart[r]) << "chapter " << k.Chapter;
        }
        EXPECT_EQ(game.Controller->ChapterResetCount(), k.ResetCount);
        for (size_t i = 0; i < game.Hud.Nudges.size(); ++i) {
            EXPECT_EQ(game.Hud.Nudges[i], "局势已复原 · 领 3 步开局指引");
        }
        // The first restart nudge opens the offer at once; the next one falls within its 45 s.
        EXPECT_EQ(game.Hud.Modals.size(), game.Hud.Nudges.empty() ? 0u : 1u);
        game.Controller->StartLevel(k.Chapter == 1 ? 2 : 1, false);
        EXPECT_EQ(game.Controller->ChapterResetCount(), 0) << "another chapter starts the count afresh";
    }
}

TEST(ControllerLifecycle, KeysWorkOnlyWhilePlaying) {
    GameHarness game;
    auto pressKey = [&](Engine::Key key) {
        Engine::InputEvent e;
        e.Type = Engine::InputEvent::Kind::KeyDown;
        e.KeyCode = key;
        game.Queued.push_back(e);
        game.Frame();
        e.Type = Engine::InputEvent::Kind::KeyUp;
        game.Queued.push_back(e);
        game.Frame();
    };
    pressKey(Engine::Key::M);
    pressKey(Engine::Key::R);
    EXPECT_EQ(game.Audio.Count("mute"), 0) << "title screen";
    EXPECT_TRUE(game.Hud.Toasts.empty());

    game.Controller->StartLevel(1, false);
    MakeMoves(game, 1);
    pressKey(Engine::Key::M);
    EXPECT_EQ(game.Audio.Count("mute"), 1);
    EXPECT_EQ(game.Hud.MuteRefreshed, 1);
    pressKey(Engine::Key::R);
    EXPECT_EQ(game.Controller->MoveCount(), 0);
    EXPECT_EQ(game.Controller->ChapterResetCount(), 1);

    // After the chapter is cleared neither key does anything.
    game.Controller->StartLevel(0, false);
    for (const auto& step : Core::PuzzleSolver::SolveFromState(*game.Controller->CurrentLevel(),
                                                               game.Controller->CurrentState(), 100000, false)
                                .Solution) {
        game.Execute(step);
        ASSERT_TRUE(game.WaitWhileBusy());
    }
    ASSERT_TRUE(game.Controller->IsLevelCleared());
    const int moves = game.Controller->MoveCount();
    const size_t toasts = game.Hud.Toasts.size();
    pressKey(Engine::Key::R);
    pressKey(Engine::Key::M);
    EXPECT_TRUE(game.Controller->IsLevelCleared());
    EXPECT_EQ(game.Controller->MoveCount(), moves);
    EXPECT_EQ(game.Hud.Toasts.size(), toasts);
    EXPECT_EQ(game.Audio.Count("mute"), 1);
}

TEST(ControllerLifecycle, IdleNudgeFiresOnceAfterTwentyFiveSecondsUntilTheNextMove) {
    GameHarness game;
    game.Controller->StartLevel(1, false);
    for (int i = 0; i < 24 * 4; ++i) {
        game.Frame(0.25f);
    }
    EXPECT_TRUE(game.Hud.Nudges.empty());
    for (int i = 0; i < 8 * 4; ++i) {
        game.Frame(0.25f);
    }
    ASSERT_EQ(game.Hud.Nudges.size(), 1u);
    EXPECT_EQ(game.Hud.Nudges[0], "思索良久？看广告亮出下一步");
    EXPECT_TRUE(game.Hud.Modals.empty());
    EXPECT_TRUE(game.Controller->IsHintNudgeHighlighted());
    for (int i = 0; i < 60 * 4; ++i) {
        game.Frame(0.25f);
    }
    EXPECT_EQ(game.Hud.Nudges.size(), 1u);

    // The prologue never nudges.
    GameHarness prologue;
    prologue.Controller->StartLevel(0, false);
    for (int i = 0; i < 40 * 4; ++i) {
        prologue.Frame(0.25f);
    }
    EXPECT_TRUE(prologue.Hud.Nudges.empty());
}

TEST(ControllerLifecycle, RestartDuringAWalkDropsTheWalk) {
    // Restart with R in every frame of a one-edge walk, the arrival frame included: the old walk must never
    // finish into the restarted chapter.
    for (int framesBefore = 1; framesBefore <= 16; ++framesBefore) {
        GameHarness game;
        game.Controller->StartLevel(0, false);
        game.Frame();
        const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
        game.Controller->ExecuteWalkToNode(1);
        ASSERT_TRUE(game.Controller->IsBusyAnimating());
        // One frame fewer than the loop value, because the key arrives in the next one: with
        // framesBefore = 1, R is pressed in the very first frame of the walk.
        game.Frames(framesBefore - 1);
        Engine::InputEvent key;
        key.Type = Engine::InputEvent::Kind::KeyDown;
        key.KeyCode = Engine::Key::R;
        game.Queued.push_back(key);
        game.Frame();
        // Enough time for a walk that survived the restart to arrive and show up in the checks.
        game.Frames(60);
        if (game.Hud.Toasts.empty()) {
            continue; // the walk had already ended before the key
        }
        EXPECT_EQ(game.Controller->CurrentState().PlayerNodeId(), level.StartNodeId) << framesBefore;
        EXPECT_EQ(game.Controller->MoveCount(), 0) << framesBefore;
    }
}

TEST(ControllerLifecycle, TheComposedAudioEngineFollowsTheChaptersAndTheMuteKey) {
    Engine::AudioMixer mixer;
    std::vector<std::string> requested;
    Engine::Engine engine;
    Engine::GameObject& obj = engine.GetScene().CreateObject("TangGame");
    auto& engineAudio = engine.GetScene()
                            .CreateObject("TangServices")
                            .AddComponent<Audio::TangAudioEngine>(
                                mixer, [&](const std::string& path) -> Engine::AudioClipHandle {
                                    requested.push_back(path);
                                    return nullptr; // no music resources: the synthesized drone stands in
                                });
    engineAudio.Initialize();
    TangGameServices services;
    services.AudioEngine = &engineAudio;
    auto& controller = obj.AddComponent<TangGameController>(std::move(services));
    Audio::TangAudioEngine* audio = controller.AudioEngine();
    ASSERT_EQ(audio, &engineAudio);
    ASSERT_TRUE(audio->CurrentBgmKey().has_value());
    EXPECT_EQ(*audio->CurrentBgmKey(), "Audio/BGM_MainMenu");
    controller.StartLevel(3, false);
    EXPECT_EQ(*audio->CurrentBgmKey(),
              std::string(Audio::TangAudioEngine::ChapterBgmResources[static_cast<size_t>(
                  Audio::TangAudioEngine::ModeForChapter(3))]));
    EXPECT_FALSE(audio->IsMuted());
    Engine::InputEvent key;
    key.Type = Engine::InputEvent::Kind::KeyDown;
    key.KeyCode = Engine::Key::M;
    engine.GetTime().Advance(1.0 / 60.0);
    engine.GetInput().BeginFrame();
    engine.GetInput().Apply(key);
    engine.RunScenePhases();
    EXPECT_TRUE(audio->IsMuted());
}

TEST(ControllerLifecycle, WithoutAnyCollaboratorTheStandInsKeepTheGameWhole) {
    Engine::Engine engine;
    auto& controller = engine.GetScene().CreateObject("TangGame").AddComponent<TangGameController>();
    EXPECT_EQ(controller.Levels().size(), 6u);
    // Without platform services progress lives in the keys only.
    EXPECT_EQ(controller.Platform(), nullptr);
    EXPECT_EQ(controller.AudioEngine(), nullptr);
    controller.StartLevel(0, false);
    const Core::LevelDefinition& level = *controller.CurrentLevel();
    const Core::SolverReport report =
        Core::PuzzleSolver::SolveFromState(level, Core::PuzzleState::CreateInitial(level), 100000, false);
    ASSERT_TRUE(report.Solvable);
    for (const Core::SolverStep& step : report.Solution) {
        for (int i = 0; i < 600 && controller.IsBusyAnimating(); ++i) {
            engine.GetTime().Advance(1.0 / 60.0);
            engine.GetInput().BeginFrame();
            engine.RunScenePhases();
        }
        if (step.Kind == Core::SolverActionKind::OperateMechanism) {
            EXPECT_TRUE(controller.ExecuteMechanismStep(step.TargetId, step.Delta)) << step.Note;
        } else {
            controller.ExecuteWalkToNode(step.TargetId);
        }
    }
    for (int i = 0; i < 600 && controller.IsBusyAnimating(); ++i) {
        engine.GetTime().Advance(1.0 / 60.0);
        engine.GetInput().BeginFrame();
        engine.RunScenePhases();
    }
    EXPECT_TRUE(controller.IsLevelCleared());
    EXPECT_EQ(controller.MoveCount(), controller.Progress().GetOptimalSteps(0));
}

TEST(ControllerLifecycle, ARestartIsExactlyAFreshAttempt) {
    GameHarness game;
    game.Controller->StartLevel(1, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    const Core::SolverReport report =
        Core::PuzzleSolver::SolveFromState(level, Core::PuzzleState::CreateInitial(level), 10'000'000, false);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(game.WaitWhileBusy());
        const Core::SolverStep& step = report.Solution[i];
        game.Execute(step);
    }
    ASSERT_TRUE(game.WaitWhileBusy());
    ASSERT_EQ(game.Controller->MoveCount(), 3);
    game.Controller->ResetCurrentLevel();
    const PlaySession& after = game.Controller->Session();
    PlaySession fresh = PlaySession::Begin(level, after.Nudges.LastValidMoveRealtime, true, after.Attempt);
    EXPECT_EQ(after.State, fresh.State);
    EXPECT_EQ(after.MoveCount, 0);
    EXPECT_TRUE(after.IsPlaying);
    EXPECT_FALSE(after.IsLevelCleared);
    EXPECT_EQ(after.AdHintStepsRemaining, 0);
    EXPECT_EQ(after.Nudges.VisitedStateCounts, fresh.Nudges.VisitedStateCounts);
    EXPECT_EQ(after.Nudges.ConsecutiveBlockedCount, 0);
    EXPECT_FALSE(after.ActiveGuidedStep.has_value());
}

} // namespace
} // namespace Qiluan::Gameplay::Testing

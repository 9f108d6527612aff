// The game as its interface sees it: what the screens show (the chapters, the one in play, progress) and
// the actions their buttons take. The interface is handed this view, never the controller; the game's
// own view routes the play actions to the controller and the progress ones to its progress part.
#pragma once

#include "core/LevelDefinition.h"
#include "gameplay/GameProgress.h"

#include <functional>
#include <string>
#include <vector>

namespace Qiluan::Gameplay {

class TangGameController;

// What 启程 on the title screen opens: the chapter, and the moves of the saved attempt it takes up (0: a
// fresh start).
struct TitleStart {
    int Chapter = 0;
    int ResumeMoves = 0;
};

class IGameView {
public:
    using HintResultFn = std::function<void(bool granted, const std::string& message)>;
    virtual ~IGameView() = default;

    // ---- Chapters and the attempt in play ----
    virtual const std::vector<Core::LevelDefinition>& Levels() const = 0;
    // Null before the first chapter is loaded.
    virtual const Core::LevelDefinition* CurrentLevel() const = 0;
    virtual int CurrentLevelIndex() const = 0;
    virtual int AdHintStepsRemaining() const = 0;
    // The attempt in play has reached the goal (whatever the saved progress says).
    virtual bool IsAttemptCleared() const = 0;
    virtual void StartGameFromTitle() = 0;
    // Cheap: settled when the title screen is shown.
    virtual TitleStart TitleStartChoice() const = 0;
    virtual void StartLevel(int index, bool showPoemIntro) = 0;
    virtual void ResetCurrentLevel() = 0;
    // Leaves play for the title screen; the attempt is kept for 启程 to take up again.
    virtual void ReturnToTitle() = 0;
    // The game answers with its own toasts; `onResult` (may be empty) hears exactly one answer.
    virtual void RequestRewardedAdHint(HintResultFn onResult) = 0;
    virtual void RequestRewardedAdRetryForRank(HintResultFn onResult) = 0;
    virtual int GetLiveRemainingOptimalSteps() = 0;

    // ---- Progress ----
    virtual int GetOptimalSteps(int levelIndex) const = 0;
    virtual bool IsLevelCompletedSaved(int levelIndex) const = 0;
    virtual void FetchLeaderboard(bool stepsBoard, GameProgress::BoardFn onDone) = 0;
    virtual void TriggerCloudSync(GameProgress::SyncDoneFn onDone) = 0;
};

// The running game's view: play to the controller, progress to its progress part.
class TangGameView final : public IGameView {
public:
    TangGameView(TangGameController& game, GameProgress& progress) : _game(game), _progress(progress) {}

    const std::vector<Core::LevelDefinition>& Levels() const override;
    const Core::LevelDefinition* CurrentLevel() const override;
    int CurrentLevelIndex() const override;
    int AdHintStepsRemaining() const override;
    bool IsAttemptCleared() const override;
    void StartGameFromTitle() override;
    TitleStart TitleStartChoice() const override;
    void StartLevel(int index, bool showPoemIntro) override;
    void ResetCurrentLevel() override;
    void ReturnToTitle() override;
    void RequestRewardedAdHint(HintResultFn onResult) override;
    void RequestRewardedAdRetryForRank(HintResultFn onResult) override;
    int GetLiveRemainingOptimalSteps() override;

    int GetOptimalSteps(int levelIndex) const override { return _progress.GetOptimalSteps(levelIndex); }
    bool IsLevelCompletedSaved(int levelIndex) const override {
        return _progress.IsLevelCompletedSaved(levelIndex);
    }
    void FetchLeaderboard(bool stepsBoard, GameProgress::BoardFn onDone) override {
        _progress.FetchLeaderboard(stepsBoard, std::move(onDone));
    }
    void TriggerCloudSync(GameProgress::SyncDoneFn onDone) override {
        _progress.TriggerCloudSync(std::move(onDone));
    }

private:
    TangGameController& _game;
    GameProgress& _progress;
};

} // namespace Qiluan::Gameplay

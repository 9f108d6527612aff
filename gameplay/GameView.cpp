#include "gameplay/GameView.h"

#include "gameplay/TangGameController.h"

namespace Qiluan::Gameplay {

const std::vector<Core::LevelDefinition>& TangGameView::Levels() const {
    return _game.Levels();
}

const Core::LevelDefinition* TangGameView::CurrentLevel() const {
    return _game.CurrentLevel();
}

int TangGameView::CurrentLevelIndex() const {
    return _game.CurrentLevelIndex();
}

int TangGameView::AdHintStepsRemaining() const {
    return _game.AdHintStepsRemaining();
}

bool TangGameView::IsAttemptCleared() const {
    return _game.IsLevelCleared();
}

void TangGameView::StartGameFromTitle() {
    _game.StartGameFromTitle();
}

TitleStart TangGameView::TitleStartChoice() const {
    return _game.TitleStartChoice();
}

void TangGameView::StartLevel(int index, bool showPoemIntro) {
    _game.StartLevel(index, showPoemIntro);
}

void TangGameView::ResetCurrentLevel() {
    _game.ResetCurrentLevel();
}

void TangGameView::ReturnToTitle() {
    _game.ReturnToTitle();
}

void TangGameView::RequestRewardedAdHint(HintResultFn onResult) {
    _game.RequestRewardedAdHint(std::move(onResult));
}

void TangGameView::RequestRewardedAdRetryForRank(HintResultFn onResult) {
    _game.RequestRewardedAdRetryForRank(std::move(onResult));
}

int TangGameView::GetLiveRemainingOptimalSteps() {
    return _game.GetLiveRemainingOptimalSteps();
}

} // namespace Qiluan::Gameplay

// Guidance, nudges and progress records of the game controller. The hint and bookkeeping logic lives with
// its own collaborator; until it exists these calls do nothing.
#include "gameplay/TangGameController.h"

namespace Qiluan::Gameplay {

// Like the other calls here, it forwards to the collaborator in _hooks.Guidance and does nothing
// while that pointer is null, so the move and lifecycle code can call it without a check of its
// own.
void TangGameController::RefreshGuidanceBeacon(bool announce) {
    if (_hooks.Guidance != nullptr) {
        _hooks.Guidance->RefreshGuidanceBeacon(announce);
    }
}

// spentLastHintStep comes from SpendHintStep and is true only for the move that takes the
// remaining hint steps from 1 to 0.
void TangGameController::RecordValidProgress(bool spentLastHintStep) {
    if (_hooks.Guidance != nullptr) {
        _hooks.Guidance->RecordValidProgress(spentLastHintStep);
    }
}

void TangGameController::RecordBlockedAttempt() {
    if (_hooks.Guidance != nullptr) {
        _hooks.Guidance->RecordBlockedAttempt();
    }
}

void TangGameController::TriggerHintNudge(const std::string& bubbleText, bool autoPopupModal,
                                          const std::string& modalTitle, const std::string& modalLead) {
    if (_hooks.Guidance != nullptr) {
        _hooks.Guidance->TriggerHintNudge(bubbleText, autoPopupModal, modalTitle, modalLead);
    }
}

void TangGameController::ClearHintNudge() {
    if (_hooks.Guidance != nullptr) {
        _hooks.Guidance->ClearHintNudge();
    }
}

void TangGameController::SaveLevelCompleted(int levelIndex, int steps) {
    if (_hooks.Guidance != nullptr) {
        _hooks.Guidance->SaveLevelCompleted(levelIndex, steps);
    }
}

// Without a collaborator every level counts as not completed, so StartGameFromTitle then picks
// level 0.
bool TangGameController::IsLevelCompletedSaved(int levelIndex) const {
    return _hooks.Guidance != nullptr && _hooks.Guidance->IsLevelCompletedSaved(levelIndex);
}

} // namespace Qiluan::Gameplay

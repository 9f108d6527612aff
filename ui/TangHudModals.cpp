// The modals' entry points (hint, video preview, boards, backup, codex). The modal screens replace these
// bodies; until then each records what was asked, so the buttons that open them work end to end.
#include "ui/TangHudController.h"

namespace Qiluan::UI {

void TangHudController::BuildModals() {}

void TangHudController::UpdateModals(float /*unscaledDt*/) {}

void TangHudController::OpenHintAdModal() {
    _lastModalRequest = "hint";
}
void TangHudController::OpenCodexModal(int tab) {
    _lastModalRequest = "codex:" + std::to_string(tab);
}
void TangHudController::OpenLeaderboardModal() {
    _lastModalRequest = "leaderboard";
}
void TangHudController::OpenCloudSaveModal() {
    _lastModalRequest = "cloud";
}
void TangHudController::BeginPreviewAdOverlay(std::shared_ptr<Services::RewardedAdSession> session) {
    // Until the overlay exists the session is only kept: the service's time-out answers the requester (not
    // granted), so nothing is ever granted without the preview having been shown.
    _lastModalRequest = "preview";
    _previewSession = std::move(session);
}
void TangHudController::HideSubModals() {
    HideHintNudgeBubble();
}

} // namespace Qiluan::UI

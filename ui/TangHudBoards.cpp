// The record boards (mastery score and fewest steps: the player's summary, the first five rows, the status
// note) and the backup screen (play mode, cleared chapters, the last save status, an immediate backup).
#include "ui/TangHudController.h"

#include "ui/TangUiSpriteFactory.h"
#include "ui/UiTexts.h"

#include <algorithm>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

namespace {

constexpr std::size_t BoardRowsShown = 5;

} // namespace

void TangHudController::BuildLeaderboardModal() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    LeaderboardParts& m = _modals.Board;
    UiNode& card = BuildModalShell("LeaderboardModal", 0.8f, "LeaderboardCard", {900.0f, 1180.0f},
                                   &UiThemeTokens::PrimaryAccent, 0.48f, "CloseLeaderboardBtn", 74.0f, 68.0f,
                                   28.0f, m.Panel);
    TintModal(&kit.CreateCornerText("LbTitle", card, Texts::BoardTitle, 46, t.PrimaryAccent,
                                    TextAnchor::MiddleLeft, {0.0f, 1.0f}, {460.0f, 64.0f}, {52.0f, -46.0f}),
              &UiThemeTokens::PrimaryAccent);
    auto tab = [&](const std::string& name, const std::string& label, float x, bool steps) {
        PillButtonParts p = kit.CreatePillButton(name, card, label, 28, t.RowSurface, t.TextPrimary,
                                                 t.Hairline, {x, 0.84f}, {310.0f, 66.0f}, [this, steps] {
                                                     _modals.Board.ShowStepsBoard = steps;
                                                     RefreshLeaderboardView();
                                                 });
        TintModal(p.Label, &UiThemeTokens::TextPrimary);
        TintModal(p.Ring, &UiThemeTokens::Hairline);
        return p;
    };
    m.TabScore = tab("TabScoreBtn", Texts::BoardScoreTab, 0.3f, false);
    m.TabSteps = tab("TabStepsBtn", Texts::BoardStepsTab, 0.7f, true);

    UiNode& summary = card.AddChild("LbSummary");
    summary.Rect.AnchorAt({0.5f, 0.745f}, {796.0f, 94.0f});
    summary.Image = Image{_sprites.GetRoundedRect(96, 20, 0, false), t.RowClearedSurface, ImageType::Sliced,
                          Engine::UI::AspectMode::Stretch, false};
    TintModal(&summary, &UiThemeTokens::RowClearedSurface);
    TintModal(&kit.CreateSlicedOverlay("Ring", summary, _sprites.GetRoundedRect(96, 20, 2, true), t.Hairline),
              &UiThemeTokens::Hairline);
    m.SelfRank = &kit.CreateTextRect("SelfRank", summary, Texts::BoardSelfRankPlaceholder, 28, t.ActiveGlow,
                                     TextAnchor::MiddleLeft, {0.28f, 0.5f}, {360.0f, 54.0f});
    TintModal(m.SelfRank, &UiThemeTokens::ActiveGlow);
    m.SelfScore =
        &kit.CreateTextRect("SelfScore", summary, Texts::BoardSelfScorePlaceholder, 36, t.PrimaryAccent,
                            TextAnchor::MiddleRight, {0.74f, 0.5f}, {340.0f, 54.0f});
    TintModal(m.SelfScore, &UiThemeTokens::PrimaryAccent);

    UiNode& rows = card.AddChild("LbRowsRoot");
    rows.Rect.AnchorAt({0.5f, 0.44f}, {796.0f, 540.0f});
    rows.Layout =
        Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Vertical, 14.0f, {}, TextAnchor::UpperCenter, true};
    m.RowsRoot = &rows;
    m.Status = &kit.CreateTextRect("LbStatus", card, Texts::BoardStatusPlaceholder, 22, t.TextSecondary,
                                   TextAnchor::MiddleCenter, {0.5f, 0.145f}, {790.0f, 56.0f});
    TintModal(m.Status, &UiThemeTokens::TextSecondary);
    m.OpenNative = kit.CreatePillButton("OpenNativeLbBtn", card, Texts::BoardNativeButton, 28, t.ActionFill,
                                        t.TextPrimary, t.Hairline, {0.5f, 0.075f}, {410.0f, 70.0f},
                                        [this] { ShowToast(Texts::BoardNativeOffline); });
    TintModal(m.OpenNative.Background, &UiThemeTokens::ActionFill);
    TintModal(m.OpenNative.Label, &UiThemeTokens::TextPrimary);
    TintModal(m.OpenNative.Ring, &UiThemeTokens::Hairline);
    m.OpenNative.Root->SetActive(false);
    ApplyModalTheme();
    m.Panel->SetActive(false);
}

void TangHudController::OpenLeaderboardModal() {
    _lastModalRequest = "leaderboard";
    if (_modals.Board.Panel == nullptr) {
        return;
    }
    _modals.Board.Panel->SetAsLastSibling();
    _modals.Board.Panel->SetActive(true);
    RefreshLeaderboardView();
}

void TangHudController::RefreshLeaderboardView() {
    LeaderboardParts& m = _modals.Board;
    ApplyModalTheme(); // the selected tab's fill
    m.OpenNative.Root->SetActive(_platform != nullptr && _platform->IsTapSdkInitialized());
    if (!_actions.FetchLeaderboard) {
        return;
    }
    // The previous rows stay until the answer arrives; whichever answer comes last is what shows.
    _actions.FetchLeaderboard(m.ShowStepsBoard, [this](const Services::LeaderboardViewModel& vm) {
        LeaderboardParts& b = _modals.Board;
        b.SelfRank->Text->Content = vm.SelfRankDisplay;
        b.SelfScore->Text->Content = vm.SelfScoreDisplay;
        b.Status->Text->Content = vm.StatusNote;
        RebuildLeaderboardRows(vm);
    });
}

void TangHudController::RebuildLeaderboardRows(const Services::LeaderboardViewModel& vm) {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    const auto& children = _modals.Board.RowsRoot->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Destroy();
    }
    const std::size_t count = std::min(vm.Entries.size(), BoardRowsShown);
    for (std::size_t i = 0; i < count; ++i) {
        const Services::LeaderboardEntryView& e = vm.Entries[i];
        UiNode& row = _modals.Board.RowsRoot->AddChild("LbRow_" + std::to_string(i));
        row.Rect.SizeDelta = {796.0f, 92.0f};
        row.Image =
            Image{_sprites.GetRoundedRect(96, 18, 0, false), e.IsSelf ? t.RowClearedSurface : t.RowSurface,
                  ImageType::Sliced, Engine::UI::AspectMode::Stretch, false};
        kit.CreateSlicedOverlay("Ring", row, _sprites.GetRoundedRect(96, 18, 1.8f, true),
                                WithAlpha(t.PrimaryAccent, e.IsSelf ? 0.45f : 0.18f));
        kit.CreateTextRect("Rank", row, std::to_string(e.Rank), 32, t.PrimaryAccent, TextAnchor::MiddleCenter,
                           {0.08f, 0.5f}, {72.0f, 52.0f});
        kit.CreateTextRect("Name", row, e.PlayerName, 28, t.TextPrimary, TextAnchor::MiddleLeft,
                           {0.41f, 0.5f}, {370.0f, 52.0f});
        kit.CreateTextRect("Score", row, e.ScoreDisplay, 26, e.IsSelf ? t.ActiveGlow : t.TextSecondary,
                           TextAnchor::MiddleRight, {0.79f, 0.5f}, {280.0f, 52.0f});
    }
}

void TangHudController::BuildCloudSaveModal() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    CloudSaveParts& m = _modals.Cloud;
    UiNode& card =
        BuildModalShell("CloudSaveModal", 0.8f, "CloudCard", {820.0f, 680.0f}, &UiThemeTokens::ActiveGlow,
                        0.52f, "CloseCloudBtn", 68.0f, 64.0f, 26.0f, m.Panel);
    TintModal(&kit.CreateIconRect("CloudEmblem", card, TangUiIconKind::CloudSync, {0.5f, 0.81f},
                                  {82.0f, 82.0f}, t.ActiveGlow),
              &UiThemeTokens::ActiveGlow);
    TintModal(&kit.CreateTextRect("CloudTitle", card, Texts::BackupTitle, 48, t.PrimaryAccent,
                                  TextAnchor::MiddleCenter, {0.5f, 0.66f}, {680.0f, 64.0f}),
              &UiThemeTokens::PrimaryAccent);
    m.User = &kit.CreateTextRect("CloudUser", card, Texts::BackupMode, 30, t.TextPrimary,
                                 TextAnchor::MiddleCenter, {0.5f, 0.54f}, {700.0f, 46.0f});
    TintModal(m.User, &UiThemeTokens::TextPrimary);
    m.Progress = &kit.CreateTextRect("CloudProgress", card, Texts::BackupProgressPlaceholder, 30,
                                     t.ActiveGlow, TextAnchor::MiddleCenter, {0.5f, 0.45f}, {700.0f, 46.0f});
    TintModal(m.Progress, &UiThemeTokens::ActiveGlow);
    m.Status = &kit.CreateTextRect("CloudStatus", card, Services::Texts::SyncEnabled, 24, t.TextSecondary,
                                   TextAnchor::MiddleCenter, {0.5f, 0.34f}, {720.0f, 80.0f});
    TintModal(m.Status, &UiThemeTokens::TextSecondary);
    m.Sync = kit.CreatePillButton("SyncCloudBtn", card, Texts::BackupButton, 32, t.ActionFill, t.TextPrimary,
                                  t.Hairline, {0.5f, 0.16f}, {400.0f, 84.0f}, [this] { StartCloudBackup(); });
    TintModal(m.Sync.Background, &UiThemeTokens::ActionFill);
    TintModal(m.Sync.Label, &UiThemeTokens::TextPrimary);
    TintModal(m.Sync.Ring, &UiThemeTokens::Hairline);
    m.Panel->SetActive(false);
}

void TangHudController::OpenCloudSaveModal() {
    _lastModalRequest = "cloud";
    CloudSaveParts& m = _modals.Cloud;
    if (m.Panel == nullptr) {
        return;
    }
    const std::string last = _platform ? _platform->LastSyncMessage() : std::string{};
    RefreshCloudSaveModalText(last.empty() ? Services::Texts::SyncReady : last);
    m.Panel->SetAsLastSibling();
    m.Panel->SetActive(true);
}

void TangHudController::RefreshCloudSaveModalText(const std::string& statusMsg) {
    CloudSaveParts& m = _modals.Cloud;
    const int total = _model.Chapters.empty() ? 6 : static_cast<int>(_model.Chapters.size());
    const int cleared = static_cast<int>(std::count_if(_model.Chapters.begin(), _model.Chapters.end(),
                                                       [](const HudChapter& c) { return c.Cleared; }));
    m.User->Text->Content = Texts::BackupMode;
    m.Progress->Text->Content = Texts::BackupProgress(cleared, total);
    m.Status->Text->Content = statusMsg;
}

void TangHudController::StartCloudBackup() {
    CloudSaveParts& m = _modals.Cloud;
    if (!_actions.TriggerCloudSync) {
        // Nothing can write the archive: say so rather than promise a backup that never happens.
        m.Status->Text->Content = Texts::BackupNoService;
        return;
    }
    m.Status->Text->Content = Texts::BackupWriting;
    // Whatever the outcome, the message is the service's own account of it (a failure is never shown as
    // done).
    _actions.TriggerCloudSync([this](bool ok, const std::string& message) {
        const std::string shown = !message.empty() ? message
                                  : ok             ? Services::Texts::SyncDone
                                                   : Services::Texts::SyncWriteFailed;
        RefreshCloudSaveModalText(shown);
        ShowToast(shown);
    });
}

} // namespace Qiluan::UI

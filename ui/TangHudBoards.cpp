// The record boards (mastery score and fewest steps: the player's summary, the first five rows, the status
// note) and the backup screen (play mode, cleared chapters, the last save status, an immediate backup).
#include "ui/HudScreens.h"
#include "ui/UiTexts.h"

#include <algorithm>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

namespace {

constexpr std::size_t BoardRowsShown = 5;

} // namespace

LeaderboardModal::LeaderboardModal(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints)
    : LeaderboardModal(ctx, router, Build(ctx, router, tints, *this)) {}

LeaderboardModal::Widgets LeaderboardModal::Build(const HudScreenContext& ctx, HudRouter& router,
                                                  ModalTints& tints, LeaderboardModal& self) {
    TangUiKit& kit = ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = ctx.Theme;
    const ModalShell shell = BuildModalShell(ctx, tints,
                                             {.PanelName = "LeaderboardModal",
                                              .ScrimAlpha = 0.8f,
                                              .CardName = "LeaderboardCard",
                                              .CardSize = {900.0f, 1180.0f},
                                              .RingToken = &UiThemeTokens::PrimaryAccent,
                                              .RingAlpha = 0.48f,
                                              .CloseName = "CloseLeaderboardBtn",
                                              .CloseInset = 74.0f,
                                              .CloseDiameter = 68.0f,
                                              .CloseIcon = 28.0f});
    UiNode& card = shell.Card;
    tints.Add(kit.CreateCornerText("LbTitle", card, Texts::BoardTitle, 46, t.PrimaryAccent,
                                   TextAnchor::MiddleLeft, {0.0f, 1.0f}, {460.0f, 64.0f}, {52.0f, -46.0f}),
              &UiThemeTokens::PrimaryAccent, t);
    auto tab = [&](const std::string& name, const std::string& label, float x, bool steps) {
        PillButtonParts p =
            kit.CreatePillButton(name, card, label, 28, t.RowSurface, t.TextPrimary, t.Hairline, {x, 0.84f},
                                 {310.0f, 66.0f}, [&self, steps] { self.ShowBoard(steps); });
        tints.Add(p.Label, &UiThemeTokens::TextPrimary, t);
        tints.Add(p.Ring, &UiThemeTokens::Hairline, t);
        return p;
    };
    const PillButtonParts tabScore = tab("TabScoreBtn", Texts::BoardScoreTab, 0.3f, false);
    const PillButtonParts tabSteps = tab("TabStepsBtn", Texts::BoardStepsTab, 0.7f, true);

    UiNode& summary = card.AddChild("LbSummary");
    summary.Rect.AnchorAt({0.5f, 0.745f}, {796.0f, 94.0f});
    summary.Image = Image{sprites.GetRoundedRect(96, 20, 0, false), t.RowClearedSurface, ImageType::Sliced,
                          Engine::UI::AspectMode::Stretch, false};
    tints.Add(summary, &UiThemeTokens::RowClearedSurface, t);
    tints.Add(kit.CreateSlicedOverlay("Ring", summary, sprites.GetRoundedRect(96, 20, 2, true), t.Hairline),
              &UiThemeTokens::Hairline, t);
    UiNode& selfRank =
        kit.CreateTextRect("SelfRank", summary, Texts::BoardSelfRankPlaceholder, 28, t.ActiveGlow,
                           TextAnchor::MiddleLeft, {0.28f, 0.5f}, {360.0f, 54.0f});
    tints.Add(selfRank, &UiThemeTokens::ActiveGlow, t);
    UiNode& selfScore =
        kit.CreateTextRect("SelfScore", summary, Texts::BoardSelfScorePlaceholder, 36, t.PrimaryAccent,
                           TextAnchor::MiddleRight, {0.74f, 0.5f}, {340.0f, 54.0f});
    tints.Add(selfScore, &UiThemeTokens::PrimaryAccent, t);

    UiNode& rows = card.AddChild("LbRowsRoot");
    rows.Rect.AnchorAt({0.5f, 0.44f}, {796.0f, 540.0f});
    rows.Layout =
        Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Vertical, 14.0f, {}, TextAnchor::UpperCenter, true};
    UiNode& status = kit.CreateTextRect("LbStatus", card, Texts::BoardStatusPlaceholder, 22, t.TextSecondary,
                                        TextAnchor::MiddleCenter, {0.5f, 0.145f}, {790.0f, 56.0f});
    tints.Add(status, &UiThemeTokens::TextSecondary, t);
    const PillButtonParts openNative = kit.CreatePillButton(
        "OpenNativeLbBtn", card, Texts::BoardNativeButton, 28, t.ActionFill, t.TextPrimary, t.Hairline,
        {0.5f, 0.075f}, {410.0f, 70.0f}, [&router] { router.ShowToast(Texts::BoardNativeOffline); });
    tints.Add(openNative.Background, &UiThemeTokens::ActionFill, t);
    tints.Add(openNative.Label, &UiThemeTokens::TextPrimary, t);
    tints.Add(openNative.Ring, &UiThemeTokens::Hairline, t);
    openNative.Root.SetActive(false);
    // The score board is selected until a tab is tapped.
    tabScore.Background.Image->Color = t.ActionFill;
    tabSteps.Background.Image->Color = t.RowSurface;
    shell.Panel.SetActive(false);
    return Widgets{shell.Panel, tabScore, tabSteps, selfRank, selfScore, rows, status, openNative};
}

void LeaderboardModal::ApplyTabs(const UiThemeTokens& t) const {
    _w.TabScore.Background.Image->Color = _showStepsBoard ? t.RowSurface : t.ActionFill;
    _w.TabSteps.Background.Image->Color = _showStepsBoard ? t.ActionFill : t.RowSurface;
}

void LeaderboardModal::Open() {
    _panel.SetAsLastSibling();
    _panel.SetActive(true);
    Refresh();
}

void LeaderboardModal::ShowBoard(bool stepsBoard) {
    _showStepsBoard = stepsBoard;
    Refresh();
}

void LeaderboardModal::Refresh() {
    ApplyTabs(_ctx.Theme);
    const Services::TapPlatformService* platform = _router.Platform();
    _w.OpenNative.Root.SetActive(platform != nullptr && platform->IsTapSdkInitialized());
    if (!_ctx.Actions.FetchLeaderboard) {
        return;
    }
    // The previous rows stay until the answer arrives; whichever answer comes last is what shows.
    _ctx.Actions.FetchLeaderboard(_showStepsBoard, [this](const Services::LeaderboardViewModel& vm) {
        _w.SelfRank.Text->Content = vm.SelfRankDisplay;
        _w.SelfScore.Text->Content = vm.SelfScoreDisplay;
        _w.Status.Text->Content = vm.StatusNote;
        RebuildRows(vm);
    });
}

void LeaderboardModal::RebuildRows(const Services::LeaderboardViewModel& vm) {
    TangUiKit& kit = _ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = _ctx.Theme;
    const auto& children = _w.RowsRoot.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Destroy();
    }
    const std::size_t count = std::min(vm.Entries.size(), BoardRowsShown);
    for (std::size_t i = 0; i < count; ++i) {
        const Services::LeaderboardEntryView& e = vm.Entries[i];
        UiNode& row = _w.RowsRoot.AddChild("LbRow_" + std::to_string(i));
        row.Rect.SizeDelta = {796.0f, 92.0f};
        row.Image =
            Image{sprites.GetRoundedRect(96, 18, 0, false), e.IsSelf ? t.RowClearedSurface : t.RowSurface,
                  ImageType::Sliced, Engine::UI::AspectMode::Stretch, false};
        kit.CreateSlicedOverlay("Ring", row, sprites.GetRoundedRect(96, 18, 1.8f, true),
                                WithAlpha(t.PrimaryAccent, e.IsSelf ? 0.45f : 0.18f));
        kit.CreateTextRect("Rank", row, std::to_string(e.Rank), 32, t.PrimaryAccent, TextAnchor::MiddleCenter,
                           {0.08f, 0.5f}, {72.0f, 52.0f});
        kit.CreateTextRect("Name", row, e.PlayerName, 28, t.TextPrimary, TextAnchor::MiddleLeft,
                           {0.41f, 0.5f}, {370.0f, 52.0f});
        kit.CreateTextRect("Score", row, e.ScoreDisplay, 26, e.IsSelf ? t.ActiveGlow : t.TextSecondary,
                           TextAnchor::MiddleRight, {0.79f, 0.5f}, {280.0f, 52.0f});
    }
}

CloudSaveModal::CloudSaveModal(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints)
    : CloudSaveModal(ctx, router, Build(ctx, tints, *this)) {}

CloudSaveModal::Widgets CloudSaveModal::Build(const HudScreenContext& ctx, ModalTints& tints,
                                              CloudSaveModal& self) {
    TangUiKit& kit = ctx.Kit;
    const UiThemeTokens& t = ctx.Theme;
    const ModalShell shell = BuildModalShell(ctx, tints,
                                             {.PanelName = "CloudSaveModal",
                                              .ScrimAlpha = 0.8f,
                                              .CardName = "CloudCard",
                                              .CardSize = {820.0f, 680.0f},
                                              .RingToken = &UiThemeTokens::ActiveGlow,
                                              .RingAlpha = 0.52f,
                                              .CloseName = "CloseCloudBtn",
                                              .CloseInset = 68.0f,
                                              .CloseDiameter = 64.0f,
                                              .CloseIcon = 26.0f});
    UiNode& card = shell.Card;
    tints.Add(kit.CreateIconRect("CloudEmblem", card, TangUiIconKind::CloudSync, {0.5f, 0.81f},
                                 {82.0f, 82.0f}, t.ActiveGlow),
              &UiThemeTokens::ActiveGlow, t);
    tints.Add(kit.CreateTextRect("CloudTitle", card, Texts::BackupTitle, 48, t.PrimaryAccent,
                                 TextAnchor::MiddleCenter, {0.5f, 0.66f}, {680.0f, 64.0f}),
              &UiThemeTokens::PrimaryAccent, t);
    UiNode& user = kit.CreateTextRect("CloudUser", card, Texts::BackupMode, 30, t.TextPrimary,
                                      TextAnchor::MiddleCenter, {0.5f, 0.54f}, {700.0f, 46.0f});
    tints.Add(user, &UiThemeTokens::TextPrimary, t);
    UiNode& progress =
        kit.CreateTextRect("CloudProgress", card, Texts::BackupProgressPlaceholder, 30, t.ActiveGlow,
                           TextAnchor::MiddleCenter, {0.5f, 0.45f}, {700.0f, 46.0f});
    tints.Add(progress, &UiThemeTokens::ActiveGlow, t);
    UiNode& status = kit.CreateTextRect("CloudStatus", card, Services::Texts::SyncEnabled, 28, t.TextPrimary,
                                        TextAnchor::MiddleCenter, {0.5f, 0.34f}, {720.0f, 80.0f});
    // The answer to the player's backup: a line as readable as the ones above it.
    tints.Add(status, &UiThemeTokens::TextPrimary, t);
    const PillButtonParts sync =
        kit.CreatePillButton("SyncCloudBtn", card, Texts::BackupButton, 32, t.ActionFill, t.TextPrimary,
                             t.Hairline, {0.5f, 0.16f}, {400.0f, 84.0f}, [&self] { self.StartBackup(); });
    tints.Add(sync.Background, &UiThemeTokens::ActionFill, t);
    tints.Add(sync.Label, &UiThemeTokens::TextPrimary, t);
    tints.Add(sync.Ring, &UiThemeTokens::Hairline, t);
    shell.Panel.SetActive(false);
    return Widgets{shell.Panel, user, progress, status, sync};
}

void CloudSaveModal::Open() {
    const Services::TapPlatformService* platform = _router.Platform();
    const std::string last = platform ? platform->LastSyncMessage() : std::string{};
    RefreshText(last.empty() ? Services::Texts::SyncReady : last);
    _panel.SetAsLastSibling();
    _panel.SetActive(true);
}

void CloudSaveModal::RefreshText(const std::string& statusMessage) {
    const HudGameModel& model = _ctx.Model;
    const int total = model.Chapters.empty() ? 6 : static_cast<int>(model.Chapters.size());
    const int cleared = static_cast<int>(std::count_if(model.Chapters.begin(), model.Chapters.end(),
                                                       [](const HudChapter& c) { return c.Cleared; }));
    _w.User.Text->Content = Texts::BackupMode;
    _w.Progress.Text->Content = Texts::BackupProgress(cleared, total);
    _w.Status.Text->Content = statusMessage;
}

void CloudSaveModal::StartBackup() {
    if (!_ctx.Actions.TriggerCloudSync) {
        // Nothing can write the archive: say so rather than promise a backup that never happens.
        _w.Status.Text->Content = Texts::BackupNoService;
        return;
    }
    _w.Status.Text->Content = Texts::BackupWriting;
    // Whatever the outcome, the message is the service's own account of it (a failure is never shown as
    // done).
    _ctx.Actions.TriggerCloudSync([this](bool ok, const std::string& message) {
        const std::string shown = !message.empty() ? message
                                  : ok             ? Services::Texts::SyncDone
                                                   : Services::Texts::SyncWriteFailed;
        RefreshText(shown);
        _router.ShowToast(shown);
    });
}

} // namespace Qiluan::UI

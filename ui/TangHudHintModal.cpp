// The hint modal (the live optimal-step count, what one video grants, the rewarded request) and the video
// preview overlay that stands in for a video the ad network cannot show: a real-time countdown that
// completes the session with its reward, or cancels it when the player gives up.
#include "ui/HudScreens.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

HintModal::HintModal(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints)
    : HintModal(ctx, router, Build(ctx, router, tints)) {}

HintModal::Widgets HintModal::Build(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints) {
    TangUiKit& kit = ctx.Kit;
    const UiThemeTokens& t = ctx.Theme;
    const ModalShell shell = BuildModalShell(ctx, tints,
                                             {.PanelName = "HintAdModal",
                                              .ScrimAlpha = 0.78f,
                                              .CardName = "HintCard",
                                              .CardSize = {800.0f, 640.0f},
                                              .RingToken = &UiThemeTokens::PrimaryAccent,
                                              .RingAlpha = 0.55f,
                                              .CloseName = "CloseHintBtn",
                                              .CloseInset = 68.0f,
                                              .CloseDiameter = 64.0f,
                                              .CloseIcon = 26.0f});
    UiNode& card = shell.Card;
    tints.Add(kit.CreateIconRect("HintEmblem", card, TangUiIconKind::HintLantern, {0.5f, 0.81f},
                                 {78.0f, 78.0f}, t.PrimaryAccent),
              &UiThemeTokens::PrimaryAccent, t);
    UiNode& title = kit.CreateTextRect("HintTitle", card, Texts::HintTitle, 46, t.PrimaryAccent,
                                       TextAnchor::MiddleCenter, {0.5f, 0.66f}, {680.0f, 64.0f});
    tints.Add(title, &UiThemeTokens::PrimaryAccent, t);
    UiNode& metric = kit.CreateTextRect("HintMetric", card, Texts::HintMetricPlaceholder, 24, t.ActiveGlow,
                                        TextAnchor::MiddleCenter, {0.5f, 0.565f}, {700.0f, 40.0f});
    tints.Add(metric, &UiThemeTokens::ActiveGlow, t);
    UiNode& body = kit.CreateTextRect("HintBody", card, Texts::HintLead(0, 3), 27, t.TextPrimary,
                                      TextAnchor::MiddleCenter, {0.5f, 0.415f}, {680.0f, 122.0f});
    body.Text->LineSpacing = 1.15f;
    tints.Add(body, &UiThemeTokens::TextPrimary, t);
    UiNode& panel = shell.Panel;
    HudActions& actions = ctx.Actions;
    const PillButtonParts watch =
        kit.CreatePillButton("WatchAdHintBtn", card, Texts::WatchForHint(router.HintStepsPerReward()), 32,
                             t.ActionFill, t.TextPrimary, WithAlpha(t.PrimaryAccent, 0.58f), {0.5f, 0.175f},
                             {490.0f, 88.0f}, [&panel, &actions] {
                                 // Closed first, so the overlay or the real video shows alone.
                                 panel.SetActive(false);
                                 if (actions.RequestRewardedAdHint) {
                                     actions.RequestRewardedAdHint();
                                 }
                             });
    tints.Add(watch.Background, &UiThemeTokens::ActionFill, t);
    tints.Add(watch.Label, &UiThemeTokens::TextPrimary, t);
    tints.Add(watch.Ring, &UiThemeTokens::PrimaryAccent, t, 0.58f);
    panel.SetActive(false);
    return Widgets{panel, title, metric, body, watch};
}

void HintModal::Open(const std::string& customTitle, const std::string& customLead) {
    const int grant = _router.HintStepsPerReward();
    const int active = _ctx.Model.AdHintStepsRemaining;
    const HudActions& actions = _ctx.Actions;
    const int live = actions.GetLiveRemainingOptimalSteps ? actions.GetLiveRemainingOptimalSteps() : 0;
    _w.Title.Text->Content = customTitle.empty() ? std::string(Texts::HintTitle) : customTitle;
    _w.Metric.Text->Content = Texts::HintMetric(live, grant);
    const bool liveAds = _ctx.Model.LiveAds;
    const std::string lead = liveAds ? Texts::HintLead(active, grant) : Texts::WaitHintLead(active, grant);
    _w.Body.Text->Content = customLead.empty() ? lead : customLead;
    // The grant is configurable: the button promises what the video (or the wait) will really give.
    _w.Watch.Label.Text->Content = liveAds ? Texts::WatchForHint(grant) : Texts::WaitForHint(grant);
    _panel.SetAsLastSibling();
    _panel.SetActive(true);
}

AdPreviewModal::AdPreviewModal(const HudScreenContext& ctx, ModalTints& tints)
    : AdPreviewModal(Build(ctx, tints, *this)) {}

AdPreviewModal::Widgets AdPreviewModal::Build(const HudScreenContext& ctx, ModalTints& tints,
                                              AdPreviewModal& self) {
    TangUiKit& kit = ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = ctx.Theme;
    const ModalShell shell =
        BuildModalShell(ctx, tints,
                        {.PanelName = "AdPreviewModal",
                         .ScrimAlpha = 0.92f,
                         .CardName = "AdPreviewCard",
                         .CardSize = {820.0f, 620.0f},
                         .RingToken = &UiThemeTokens::Hairline,
                         .RingAlpha = -1.0f,
                         .CloseName = {}, // the overlay closes only by finishing or giving up
                         .CloseInset = 0.0f,
                         .CloseDiameter = 0.0f,
                         .CloseIcon = 0.0f});
    UiNode& card = shell.Card;
    // The video's own backdrop, not the chapter's scrim: a near-black cinema dark.
    shell.Panel.Image->Color = {0.04f, 0.04f, 0.08f, 0.92f};
    tints.Remove(shell.Panel);
    UiNode& tag = kit.CreateTextRect("AdTag", card, Texts::PreviewTag, 24, t.ActiveGlow,
                                     TextAnchor::MiddleCenter, {0.5f, 0.84f}, {680.0f, 40.0f});
    tints.Add(tag, &UiThemeTokens::ActiveGlow, t);
    tints.Add(kit.CreateTextRect("AdTitle", card, Texts::PreviewTitle, 48, t.PrimaryAccent,
                                 TextAnchor::MiddleCenter, {0.5f, 0.68f}, {680.0f, 66.0f}),
              &UiThemeTokens::PrimaryAccent, t);
    UiNode& countdown = kit.CreateTextRect("AdCountdown", card, Texts::PreviewCountdown(3), 30, t.TextPrimary,
                                           TextAnchor::MiddleCenter, {0.5f, 0.5f}, {680.0f, 52.0f});
    tints.Add(countdown, &UiThemeTokens::TextPrimary, t);
    UiNode& track = card.AddChild("ProgressTrack");
    track.Rect.AnchorAt({0.5f, 0.37f}, {600.0f, 18.0f});
    track.Image = Image{sprites.GetRoundedRect(64, 9, 0, false),
                        {1.0f, 1.0f, 1.0f, 0.14f},
                        ImageType::Sliced,
                        Engine::UI::AspectMode::Stretch,
                        false};
    UiNode& fill = track.AddChild("ProgressFill");
    fill.Rect.Stretch();
    fill.Rect.AnchorMax = {0.0f, 1.0f};
    fill.Image = Image{sprites.GetRoundedRect(64, 9, 0, false), t.PrimaryAccent, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, false};
    tints.Add(fill, &UiThemeTokens::PrimaryAccent, t);
    UiNode& notice = kit.CreateTextRect("AdNotice", card, Texts::PreviewNotice, 22, t.TextSecondary,
                                        TextAnchor::MiddleCenter, {0.5f, 0.27f}, {720.0f, 44.0f});
    tints.Add(notice, &UiThemeTokens::TextSecondary, t);
    const PillButtonParts cancel =
        kit.CreatePillButton("CancelAdBtn", card, Texts::PreviewCancel, 28, t.RowSurface, t.TextSecondary,
                             t.Hairline, {0.5f, 0.14f}, {280.0f, 68.0f}, [&self] { self.Cancel(); });
    tints.Add(cancel.Background, &UiThemeTokens::RowSurface, t);
    tints.Add(cancel.Label, &UiThemeTokens::TextSecondary, t);
    tints.Add(cancel.Ring, &UiThemeTokens::Hairline, t);
    shell.Panel.SetActive(false);
    return Widgets{shell.Panel, countdown, fill, tag, notice, cancel.Label};
}

void AdPreviewModal::Begin(std::shared_ptr<Services::RewardedAdSession> session, bool liveAds) {
    _liveAds = liveAds;
    _w.Tag.Text->Content = liveAds ? Texts::PreviewTag : Texts::WaitTag;
    _w.Notice.Text->Content = liveAds ? Texts::PreviewNotice : Texts::WaitNotice;
    _w.CancelLabel.Text->Content = liveAds ? Texts::PreviewCancel : Texts::WaitCancel;
    // Replacing a running preview must not leave its requester waiting for an answer that never comes.
    if (_session && _session != session) {
        const auto replaced = std::move(_session);
        _session.reset();
        replaced->Cancel(Texts::PreviewGiveUpReason);
    }
    _session = std::move(session);
    _elapsed = 0.0f;
    _w.Fill.Rect.AnchorMax.x = 0.0f;
    _w.Countdown.Text->Content = Countdown(static_cast<int>(AdPreviewDuration));
    _panel.SetAsLastSibling();
    _panel.SetActive(true);
}

void AdPreviewModal::Update(float unscaledDt) {
    if (!_panel.ActiveSelf() || !_session) {
        return;
    }
    _elapsed += std::max(0.0f, unscaledDt);
    _w.Fill.Rect.AnchorMax.x = std::clamp(_elapsed / AdPreviewDuration, 0.0f, 1.0f);
    const int left = static_cast<int>(std::ceil(AdPreviewDuration - _elapsed));
    _w.Countdown.Text->Content = left <= 0 ? std::string(Texts::PreviewComplete) : Countdown(left);
    if (_elapsed >= AdPreviewDuration) {
        const auto session = std::move(_session);
        _session.reset();
        _panel.SetActive(false);
        session->CompleteWithReward();
    }
}

std::string AdPreviewModal::Countdown(int seconds) const {
    return _liveAds ? Texts::PreviewCountdown(seconds) : Texts::WaitCountdown(seconds);
}

void AdPreviewModal::Cancel() {
    const auto session = std::move(_session);
    _session.reset();
    _panel.SetActive(false);
    if (session) {
        session->Cancel(Texts::PreviewGiveUpReason);
    }
}

} // namespace Qiluan::UI

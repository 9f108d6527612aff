// The hint modal (the live optimal-step count, what one video grants, the rewarded request) and the video
// preview overlay that stands in for a video the ad network cannot show: a real-time countdown that
// completes the session with its reward, or cancels it when the player gives up.
#include "ui/TangHudController.h"

#include "ui/TangUiSpriteFactory.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

namespace {} // namespace

int TangHudController::HintStepsPerReward() const {
    const int configured = _platform ? _platform->Config().adHintStepsPerReward : 0;
    return configured > 0 ? configured : 3;
}

void TangHudController::BuildHintAdModal() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    HintModalParts& m = _modals.Hint;
    UiNode& card =
        BuildModalShell("HintAdModal", 0.78f, "HintCard", {800.0f, 640.0f}, &UiThemeTokens::PrimaryAccent,
                        0.55f, "CloseHintBtn", 68.0f, 64.0f, 26.0f, m.Panel);
    TintModal(&kit.CreateIconRect("HintEmblem", card, TangUiIconKind::HintLantern, {0.5f, 0.81f},
                                  {78.0f, 78.0f}, t.PrimaryAccent),
              &UiThemeTokens::PrimaryAccent);
    m.Title = &kit.CreateTextRect("HintTitle", card, Texts::HintTitle, 46, t.PrimaryAccent,
                                  TextAnchor::MiddleCenter, {0.5f, 0.66f}, {680.0f, 64.0f});
    TintModal(m.Title, &UiThemeTokens::PrimaryAccent);
    m.Metric = &kit.CreateTextRect("HintMetric", card, Texts::HintMetricPlaceholder, 24, t.ActiveGlow,
                                   TextAnchor::MiddleCenter, {0.5f, 0.565f}, {700.0f, 40.0f});
    TintModal(m.Metric, &UiThemeTokens::ActiveGlow);
    m.Body = &kit.CreateTextRect("HintBody", card, Texts::HintLead(0, 3), 27, t.TextPrimary,
                                 TextAnchor::MiddleCenter, {0.5f, 0.415f}, {680.0f, 122.0f});
    m.Body->Text->LineSpacing = 1.15f;
    TintModal(m.Body, &UiThemeTokens::TextPrimary);
    m.Watch = kit.CreatePillButton("WatchAdHintBtn", card, Texts::WatchForHint(HintStepsPerReward()), 32,
                                   t.ActionFill, t.TextPrimary, WithAlpha(t.PrimaryAccent, 0.58f),
                                   {0.5f, 0.175f}, {490.0f, 88.0f}, [this] {
                                       // Closed first, so the overlay or the real video shows alone.
                                       _modals.Hint.Panel->SetActive(false);
                                       if (_actions.RequestRewardedAdHint) {
                                           _actions.RequestRewardedAdHint();
                                       }
                                   });
    TintModal(m.Watch.Background, &UiThemeTokens::ActionFill);
    TintModal(m.Watch.Label, &UiThemeTokens::TextPrimary);
    TintModal(m.Watch.Ring, &UiThemeTokens::PrimaryAccent, 0.58f);
    m.Panel->SetActive(false);
}

void TangHudController::OpenHintAdModal(const std::string& customTitle, const std::string& customLead) {
    _lastModalRequest = "hint";
    const HudChapter* current = _model.Current();
    HintModalParts& m = _modals.Hint;
    if (m.Panel == nullptr || current == nullptr || current->IsTutorial) {
        return;
    }
    const int grant = HintStepsPerReward();
    const int active = _model.AdHintStepsRemaining;
    const int live = _actions.GetLiveRemainingOptimalSteps ? _actions.GetLiveRemainingOptimalSteps() : 0;
    m.Title->Text->Content = customTitle.empty() ? Texts::HintTitle : customTitle;
    m.Metric->Text->Content = Texts::HintMetric(live, grant);
    m.Body->Text->Content = customLead.empty() ? Texts::HintLead(active, grant) : customLead;
    // The grant is configurable: the button promises what the video will really give.
    m.Watch.Label->Text->Content = Texts::WatchForHint(grant);
    m.Panel->SetAsLastSibling();
    m.Panel->SetActive(true);
}

void TangHudController::BuildAdPreviewModal() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    AdPreviewParts& m = _modals.Preview;
    UiNode& card = BuildModalShell("AdPreviewModal", 0.92f, "AdPreviewCard", {820.0f, 620.0f},
                                   &UiThemeTokens::Hairline, -1.0f, "", 0.0f, 0.0f, 0.0f, m.Panel);
    // The video's own backdrop, not the chapter's scrim: a near-black cinema dark.
    m.Panel->Image->Color = {0.04f, 0.04f, 0.08f, 0.92f};
    _modals.Tints.erase(std::remove_if(_modals.Tints.begin(), _modals.Tints.end(),
                                       [&m](const ModalTint& tint) { return tint.Node == m.Panel; }),
                        _modals.Tints.end());
    TintModal(&kit.CreateTextRect("AdTag", card, Texts::PreviewTag, 24, t.ActiveGlow,
                                  TextAnchor::MiddleCenter, {0.5f, 0.84f}, {680.0f, 40.0f}),
              &UiThemeTokens::ActiveGlow);
    TintModal(&kit.CreateTextRect("AdTitle", card, Texts::PreviewTitle, 48, t.PrimaryAccent,
                                  TextAnchor::MiddleCenter, {0.5f, 0.68f}, {680.0f, 66.0f}),
              &UiThemeTokens::PrimaryAccent);
    m.Countdown = &kit.CreateTextRect("AdCountdown", card, Texts::PreviewCountdown(3), 30, t.TextPrimary,
                                      TextAnchor::MiddleCenter, {0.5f, 0.5f}, {680.0f, 52.0f});
    TintModal(m.Countdown, &UiThemeTokens::TextPrimary);
    UiNode& track = card.AddChild("ProgressTrack");
    track.Rect.AnchorAt({0.5f, 0.37f}, {600.0f, 18.0f});
    track.Image = Image{_sprites.GetRoundedRect(64, 9, 0, false),
                        {1.0f, 1.0f, 1.0f, 0.14f},
                        ImageType::Sliced,
                        Engine::UI::AspectMode::Stretch,
                        false};
    UiNode& fill = track.AddChild("ProgressFill");
    fill.Rect.Stretch();
    fill.Rect.AnchorMax = {0.0f, 1.0f};
    fill.Image = Image{_sprites.GetRoundedRect(64, 9, 0, false), t.PrimaryAccent, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, false};
    m.Fill = &fill;
    TintModal(m.Fill, &UiThemeTokens::PrimaryAccent);
    TintModal(&kit.CreateTextRect("AdNotice", card, Texts::PreviewNotice, 22, t.TextSecondary,
                                  TextAnchor::MiddleCenter, {0.5f, 0.27f}, {720.0f, 44.0f}),
              &UiThemeTokens::TextSecondary);
    const PillButtonParts cancel =
        kit.CreatePillButton("CancelAdBtn", card, Texts::PreviewCancel, 28, t.RowSurface, t.TextSecondary,
                             t.Hairline, {0.5f, 0.14f}, {280.0f, 68.0f}, [this] { CancelPreviewAd(); });
    TintModal(cancel.Background, &UiThemeTokens::RowSurface);
    TintModal(cancel.Label, &UiThemeTokens::TextSecondary);
    TintModal(cancel.Ring, &UiThemeTokens::Hairline);
    m.Panel->SetActive(false);
}

void TangHudController::BeginPreviewAdOverlay(std::shared_ptr<Services::RewardedAdSession> session) {
    _lastModalRequest = "preview";
    AdPreviewParts& m = _modals.Preview;
    if (m.Panel == nullptr) {
        if (session) {
            session->Cancel(Texts::PreviewNotReadyReason);
        }
        return;
    }
    // Replacing a running preview must not leave its requester waiting for an answer that never comes.
    if (m.Session && m.Session != session) {
        const auto replaced = std::move(m.Session);
        m.Session.reset();
        replaced->Cancel(Texts::PreviewGiveUpReason);
    }
    m.Session = std::move(session);
    m.Elapsed = 0.0f;
    m.Fill->Rect.AnchorMax.x = 0.0f;
    m.Countdown->Text->Content = Texts::PreviewCountdown(static_cast<int>(AdPreviewDuration));
    m.Panel->SetAsLastSibling();
    m.Panel->SetActive(true);
}

void TangHudController::BeginPreviewAdOverlay(std::function<void(bool completed)> onFinished) {
    BeginPreviewAdOverlay(std::make_shared<Services::RewardedAdSession>(
        "preview", HintStepsPerReward(),
        [onFinished = std::move(onFinished)](bool granted, int, const std::string&) {
            if (onFinished) {
                onFinished(granted);
            }
        }));
}

void TangHudController::UpdatePreviewCountdown(float unscaledDt) {
    AdPreviewParts& m = _modals.Preview;
    if (m.Panel == nullptr || !m.Panel->ActiveSelf() || !m.Session) {
        return;
    }
    m.Elapsed += std::max(0.0f, unscaledDt);
    m.Fill->Rect.AnchorMax.x = std::clamp(m.Elapsed / AdPreviewDuration, 0.0f, 1.0f);
    const int left = static_cast<int>(std::ceil(AdPreviewDuration - m.Elapsed));
    m.Countdown->Text->Content = left <= 0 ? Texts::PreviewComplete : Texts::PreviewCountdown(left);
    if (m.Elapsed >= AdPreviewDuration) {
        const auto session = std::move(m.Session);
        m.Session.reset();
        m.Panel->SetActive(false);
        session->CompleteWithReward();
    }
}

void TangHudController::CancelPreviewAd() {
    AdPreviewParts& m = _modals.Preview;
    const auto session = std::move(m.Session);
    m.Session.reset();
    if (m.Panel) {
        m.Panel->SetActive(false);
    }
    if (session) {
        session->Cancel(Texts::PreviewGiveUpReason);
    }
}

} // namespace Qiluan::UI

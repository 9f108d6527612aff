// The title screen: key art (or a dusk wash when there is none), the game's name and its entry buttons.
#include "ui/TangHudController.h"

#include "ui/TangUiSpriteFactory.h"
#include "ui/UiTexts.h"

namespace Qiluan::UI {

using Engine::UI::AspectMode;
using Engine::UI::Image;
using Engine::UI::ImageType;

void TangHudController::BuildTitlePanel() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    UiNode& panel = kit.CreateFullRect("TitlePanel", _canvas->Root());
    _titlePanel = &panel;

    UiNode& art = kit.CreateFullRect("TitleKeyArt", panel);
    art.Image = Image{nullptr, {1, 1, 1, 1}, ImageType::Simple, AspectMode::Cover, false};
    art.SetActive(false);
    _titleKeyArt = &art;

    // Without key art the 3D palace shows through. A risen moon behind the name, a ladder of cloud steps
    // under it (the "cloud stairs" of the title) and a darker floor for the buttons give the screen a centre
    // and keep the name readable over any chapter.
    UiNode& wash = kit.CreateFullRect("TitleDuskWash", panel);
    _titleFallbackGlow = &wash;
    kit.CreateGradientEdge("DuskFloor", wash, false, 0.5f, WithAlpha(t.ScrimTint, 0.66f));
    kit.CreateGlowRect("MoonGlow", wash, {0.5f, 0.85f}, {1200.0f, 900.0f}, WithAlpha(t.PrimaryAccent, 0.2f));
    _titleTopVignette =
        &kit.CreateGradientEdge("TopVignette", panel, true, 0.24f, WithAlpha(t.ScrimTint, 0.46f));
    _titleBottomVignette =
        &kit.CreateGradientEdge("BottomVignette", panel, false, 0.24f, WithAlpha(t.ScrimTint, 0.54f));

    UiNode& safe = kit.CreateSafeRoot("TitleSafe", panel);
    // The moon and the steps sit with the name inside the safe area, so a notch never pulls them apart.
    UiNode& moonRoot = kit.CreateFullRect("TitleMoon", safe);
    _titleFallbackMoon = &moonRoot;
    UiNode& moon = kit.CreateIconRect("Moon", moonRoot, TangUiIconKind::SealEmpty, {0.5f, 0.845f},
                                      {10.0f, 10.0f}, {0, 0, 0, 0});
    moon.Image->Sprite = _sprites.GetCircle(128, 0);
    moon.Rect.SizeDelta = {250.0f, 250.0f};
    moon.Image->Color = WithAlpha(t.PrimaryAccent, 0.1f);
    kit.CreateOverlaySprite("MoonRim", moon, _sprites.GetCircle(128, 1.6f),
                            WithAlpha(t.PrimaryAccent, 0.22f));
    for (int i = 0; i < 6; ++i) {
        const float k = static_cast<float>(i);
        kit.CreateHorizontalRule("CloudStep_" + std::to_string(i), moonRoot,
                                 {0.5f + 0.03f * (k - 2.5f), 0.755f - 0.03f * k}, 520.0f - 46.0f * k, 2.0f,
                                 WithAlpha(t.PrimaryAccent, 0.34f - 0.04f * k));
    }

    _titleDiamond = &kit.CreateIconRect("TitleTopDiamond", safe, TangUiIconKind::SealLit, {0.5f, 0.916f},
                                        {18.0f, 18.0f}, WithAlpha(t.PrimaryAccent, 0.88f));
    _titleMain = &kit.CreateTextRect("MainTitle", safe, Texts::GameTitle, 98, t.PrimaryAccent,
                                     TextAnchor::MiddleCenter, {0.5f, 0.856f}, {880.0f, 128.0f});
    TangUiKit::AddInkShadow(*_titleMain, 4.0f, 0.82f);

    kit.CreateCircleIconButton("TitleGuideBtn", safe, TangUiIconKind::CodexScroll, {1.0f, 1.0f},
                               {-76.0f, -72.0f}, 72.0f, 34.0f, t.GlassFill, t.Hairline, t.PrimaryAccent,
                               [this] { OpenCodexModal(0); });
    _startButton =
        kit.CreatePillButton("StartBtn", safe, Texts::StartButton, 40, t.ActionFill, t.TextPrimary,
                             WithAlpha(t.PrimaryAccent, 0.58f), {0.5f, 0.148f}, {336.0f, 94.0f}, [this] {
                                 if (_actions.StartGameFromTitle) {
                                     _actions.StartGameFromTitle();
                                 }
                             });
    kit.CreateCircleIconButton("ChaptersBtn", safe, TangUiIconKind::Chapters, {0.5f, 0.064f}, {-150.0f, 0.0f},
                               74.0f, 30.0f, t.GlassFill, t.Hairline, t.TextPrimary,
                               [this] { OpenChapterDrawer(); });
    kit.CreateCircleIconButton("LeaderboardBtn", safe, TangUiIconKind::Leaderboard, {0.5f, 0.064f},
                               {-50.0f, 0.0f}, 74.0f, 32.0f, t.GlassFill, t.Hairline, t.PrimaryAccent,
                               [this] { OpenLeaderboardModal(); });
    kit.CreateCircleIconButton("CloudBtn", safe, TangUiIconKind::CloudSync, {0.5f, 0.064f}, {50.0f, 0.0f},
                               74.0f, 34.0f, t.GlassFill, t.Hairline, t.ActiveGlow,
                               [this] { OpenCloudSaveModal(); });
    const CircleButtonParts audio = kit.CreateCircleIconButton(
        "TitleAudioBtn", safe, TangUiIconKind::SoundOn, {0.5f, 0.064f}, {150.0f, 0.0f}, 74.0f, 32.0f,
        t.GlassFill, t.Hairline, t.TextPrimary, [this] { ToggleMuteClicked(); });
    _titleAudioIcon = audio.Icon;
}

void TangHudController::ShowTitleScreen() {
    if (const HudChapter* current = _model.Current()) {
        ApplyThemeForLevel(current);
    }
    _titlePanel->SetActive(true);
    _hudPanel->SetActive(false);
    _introPanel->SetActive(false);
    _victory->SetActive(false);
    _drawer->SetActive(false);
    HideSubModals();
    RefreshAudioButton();
}

void TangHudController::ToggleMuteClicked() {
    if (_actions.ToggleMute) {
        _model.Muted = _actions.ToggleMute();
    }
    RefreshAudioButton();
}

void TangHudController::RefreshAudioButton() {
    const bool muted = _model.Muted;
    const auto sprite = _sprites.GetIcon(muted ? TangUiIconKind::SoundOff : TangUiIconKind::SoundOn, 128);
    const Color color = muted ? WithAlpha(_theme.TextSecondary, 0.58f) : _theme.TextPrimary;
    for (UiNode* icon : {_hudAudioIcon, _titleAudioIcon}) {
        if (icon && icon->Image) {
            icon->Image->Sprite = sprite;
            icon->Image->Color = color;
        }
    }
}

} // namespace Qiluan::UI

// The title screen: key art (or a dusk wash when there is none), the game's name and its entry buttons.
#include "ui/TangHudController.h"

#include "ui/TangUiSpriteFactory.h"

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
    art.image = Image{nullptr, {1, 1, 1, 1}, ImageType::Simple, AspectMode::Cover, false};
    art.SetActive(false);
    _titleKeyArt = &art;

    // Without key art the 3D palace shows through; a moon-like glow behind the name and a darker floor keep
    // the title readable and give the screen a centre.
    UiNode& wash = kit.CreateFullRect("TitleDuskWash", panel);
    _titleFallbackGlow = &wash;
    kit.CreateGradientEdge("DuskFloor", wash, false, 0.55f, WithAlpha(t.ScrimTint, 0.62f));
    kit.CreateGlowRect("MoonGlow", wash, {0.5f, 0.83f}, {1300.0f, 760.0f}, WithAlpha(t.PrimaryAccent, 0.16f));
    kit.CreateIconRect("MoonHalo", wash, TangUiIconKind::EmblemTaijiHalo, {0.5f, 0.62f}, {420.0f, 420.0f},
                       WithAlpha(t.PrimaryAccent, 0.07f));

    _titleTopVignette =
        &kit.CreateGradientEdge("TopVignette", panel, true, 0.24f, WithAlpha(t.ScrimTint, 0.46f));
    _titleBottomVignette =
        &kit.CreateGradientEdge("BottomVignette", panel, false, 0.24f, WithAlpha(t.ScrimTint, 0.54f));

    UiNode& safe = kit.CreateSafeRoot("TitleSafe", panel);
    _titleDiamond = &kit.CreateIconRect("TitleTopDiamond", safe, TangUiIconKind::SealLit, {0.5f, 0.916f},
                                        {18.0f, 18.0f}, WithAlpha(t.PrimaryAccent, 0.88f));
    _titleMain = &kit.CreateTextRect("MainTitle", safe, "绮 鸾 云 阶", 98, t.PrimaryAccent,
                                     TextAnchor::MiddleCenter, {0.5f, 0.856f}, {880.0f, 128.0f});
    TangUiKit::AddInkShadow(*_titleMain, 4.0f, 0.82f);

    kit.CreateCircleIconButton("TitleGuideBtn", safe, TangUiIconKind::CodexScroll, {1.0f, 1.0f},
                               {-76.0f, -72.0f}, 72.0f, 34.0f, t.GlassFill, t.Hairline, t.PrimaryAccent,
                               [this] { OpenCodexModal(0); });
    _startButton =
        kit.CreatePillButton("StartBtn", safe, "启  程", 40, t.ActionFill, t.TextPrimary,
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
    const auto sprite =
        TangUiSpriteFactory::GetIcon(muted ? TangUiIconKind::SoundOff : TangUiIconKind::SoundOn, 128);
    const Color color = muted ? WithAlpha(_theme.TextSecondary, 0.58f) : _theme.TextPrimary;
    for (UiNode* icon : {_hudAudioIcon, _titleAudioIcon}) {
        if (icon && icon->image) {
            icon->image->sprite = sprite;
            icon->image->color = color;
        }
    }
}

} // namespace Qiluan::UI

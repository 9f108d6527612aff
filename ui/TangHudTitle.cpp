// The title screen: key art (or a dusk wash when there is none), the game's name and its entry buttons.
#include "ui/HudScreens.h"
#include "ui/UiTexts.h"

#include <cmath>

namespace Qiluan::UI {

using Engine::UI::AspectMode;
using Engine::UI::Image;
using Engine::UI::ImageType;

TitleScreen::TitleScreen(const HudScreenContext& ctx, HudRouter& router) : TitleScreen(Build(ctx, router)) {}

TitleScreen::Widgets TitleScreen::Build(const HudScreenContext& ctx, HudRouter& router) {
    TangUiKit& kit = ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = ctx.Theme;
    UiNode& panel = kit.CreateFullRect("TitlePanel", ctx.Root);

    UiNode& art = kit.CreateFullRect("TitleKeyArt", panel);
    art.Image = Image{nullptr, {1, 1, 1, 1}, ImageType::Simple, AspectMode::Cover, false};
    art.SetActive(false);

    // Without key art the 3D palace shows through. A risen moon behind the name, a ladder of cloud steps
    // under it (the "cloud stairs" of the title) and a darker floor for the buttons give the screen a centre
    // and keep the name readable over any chapter.
    UiNode& wash = kit.CreateFullRect("TitleDuskWash", panel);
    kit.CreateGradientEdge("DuskFloor", wash, false, 0.5f, WithAlpha(t.ScrimTint, 0.66f));
    kit.CreateGlowRect("MoonGlow", wash, {0.5f, 0.85f}, {1200.0f, 900.0f}, WithAlpha(t.PrimaryAccent, 0.2f));
    UiNode& topVignette =
        kit.CreateGradientEdge("TopVignette", panel, true, 0.24f, WithAlpha(t.ScrimTint, 0.46f));
    UiNode& bottomVignette =
        kit.CreateGradientEdge("BottomVignette", panel, false, 0.24f, WithAlpha(t.ScrimTint, 0.54f));

    UiNode& safe = kit.CreateSafeRoot("TitleSafe", panel);
    // The moon and the steps sit with the name inside the safe area, so a notch never pulls them apart.
    UiNode& moonRoot = kit.CreateFullRect("TitleMoon", safe);
    UiNode& moon = kit.CreateIconRect("Moon", moonRoot, TangUiIconKind::SealEmpty, {0.5f, 0.845f},
                                      {10.0f, 10.0f}, {0, 0, 0, 0});
    moon.Image->Sprite = sprites.GetCircle(128, 0);
    moon.Rect.SizeDelta = {250.0f, 250.0f};
    moon.Image->Color = WithAlpha(t.PrimaryAccent, 0.1f);
    kit.CreateOverlaySprite("MoonRim", moon, sprites.GetCircle(128, 1.6f), WithAlpha(t.PrimaryAccent, 0.22f));
    for (int i = 0; i < 6; ++i) {
        const float k = static_cast<float>(i);
        kit.CreateHorizontalRule("CloudStep_" + std::to_string(i), moonRoot,
                                 {0.5f + 0.03f * (k - 2.5f), 0.755f - 0.03f * k}, 520.0f - 46.0f * k, 2.0f,
                                 WithAlpha(t.PrimaryAccent, 0.34f - 0.04f * k));
    }

    UiNode& diamond = kit.CreateIconRect("TitleTopDiamond", safe, TangUiIconKind::SealLit, {0.5f, 0.916f},
                                         {18.0f, 18.0f}, WithAlpha(t.PrimaryAccent, 0.88f));
    UiNode& mainTitle = kit.CreateTextRect("MainTitle", safe, Texts::GameTitle, 98, t.PrimaryAccent,
                                           TextAnchor::MiddleCenter, {0.5f, 0.856f}, {880.0f, 128.0f});
    TangUiKit::AddInkShadow(mainTitle, 4.0f, 0.82f);

    const CircleButtonParts guide = kit.CreateCircleIconButton(
        "TitleGuideBtn", safe, TangUiIconKind::CodexScroll, {1.0f, 1.0f}, {-76.0f, -72.0f}, 72.0f, 34.0f,
        t.GlassFill, t.Hairline, t.PrimaryAccent, [&router] { router.OpenCodexModal(0); });
    HudActions& actions = ctx.Actions;
    const PillButtonParts start =
        kit.CreatePillButton("StartBtn", safe, Texts::StartButton, 40, t.ActionFill, t.TextPrimary,
                             WithAlpha(t.PrimaryAccent, 0.58f), {0.5f, 0.148f}, {336.0f, 94.0f}, [&actions] {
                                 if (actions.StartGameFromTitle) {
                                     actions.StartGameFromTitle();
                                 }
                             });
    const CircleButtonParts chapters = kit.CreateCircleIconButton(
        "ChaptersBtn", safe, TangUiIconKind::Chapters, {0.5f, 0.064f}, {-150.0f, 0.0f}, 74.0f, 30.0f,
        t.GlassFill, t.Hairline, t.TextPrimary, [&router] { router.OpenChapterDrawer(); });
    const CircleButtonParts boards = kit.CreateCircleIconButton(
        "LeaderboardBtn", safe, TangUiIconKind::Leaderboard, {0.5f, 0.064f}, {-50.0f, 0.0f}, 74.0f, 32.0f,
        t.GlassFill, t.Hairline, t.PrimaryAccent, [&router] { router.OpenLeaderboardModal(); });
    const CircleButtonParts backup = kit.CreateCircleIconButton(
        "CloudBtn", safe, TangUiIconKind::CloudSync, {0.5f, 0.064f}, {50.0f, 0.0f}, 74.0f, 34.0f, t.GlassFill,
        t.Hairline, t.ActiveGlow, [&router] { router.OpenCloudSaveModal(); });
    const CircleButtonParts audio = kit.CreateCircleIconButton(
        "TitleAudioBtn", safe, TangUiIconKind::SoundOn, {0.5f, 0.064f}, {150.0f, 0.0f}, 74.0f, 32.0f,
        t.GlassFill, t.Hairline, t.TextPrimary, [&router] { router.ToggleMute(); });
    kit.AddIconCaption(guide.Root, Texts::CaptionCodex, TitleCaptionGroup);
    kit.AddIconCaption(chapters.Root, Texts::CaptionChapters, TitleCaptionGroup);
    kit.AddIconCaption(boards.Root, Texts::CaptionBoards, TitleCaptionGroup);
    kit.AddIconCaption(backup.Root, Texts::CaptionBackup, TitleCaptionGroup);
    kit.AddIconCaption(audio.Root, Texts::CaptionSound, TitleCaptionGroup);
    return Widgets{panel,    art,     wash,      topVignette, bottomVignette,
                   moonRoot, diamond, mainTitle, start,       audio.Icon};
}

void TitleScreen::SetKeyArt(const Engine::UI::TexturePtr& texture) {
    if (!texture) {
        return;
    }
    _w.KeyArt.Image->Sprite = std::make_shared<Engine::UI::Sprite>(
        "TitleKeyArt", texture,
        Engine::UI::Rect{0.0f, 0.0f, static_cast<float>(texture->Width()),
                         static_cast<float>(texture->Height())},
        glm::vec2{0.5f, 0.5f}, 100.0f);
    _w.KeyArt.SetActive(true);
    _w.FallbackGlow.SetActive(false);
    _w.FallbackMoon.SetActive(false);
}

void TitleScreen::Update(float unscaledDt) {
    if (IsShown() && _w.KeyArt.ActiveSelf()) {
        _driftTime += unscaledDt;
        const float s = 1.018f + 0.016f * std::sin(0.35f * _driftTime);
        _w.KeyArt.Rect.LocalScale = {s, s};
    }
}

void TitleScreen::RefreshStartLabel(bool resumes) const {
    if (_w.Start.Label.Text) {
        _w.Start.Label.Text->Content = resumes ? Texts::ContinueButton : Texts::StartButton;
    }
}

void TitleScreen::ApplyTheme(const UiThemeTokens& t) const {
    const Color accent = t.PrimaryAccent;
    TintNode(_w.TopVignette, WithAlpha(t.ScrimTint, 0.72f));
    TintNode(_w.BottomVignette, WithAlpha(t.ScrimTint, 0.8f));
    TintNode(_w.MainTitle, accent);
    TintNode(_w.Start.Background, t.ActionFill);
    TintNode(_w.Start.Ring, WithAlpha(accent, 0.55f));
    TintNode(_w.Diamond, WithAlpha(accent, 0.85f));
}

} // namespace Qiluan::UI

// The chapter intro: a full-screen card with the chapter's number, title and poem that fades in, holds and
// fades out by itself; a tap anywhere ends it at once.
#include "ui/HudScreens.h"
#include "ui/TangUiText.h"
#include "ui/UiTexts.h"

#include <algorithm>

namespace Qiluan::UI {

namespace {
constexpr float IntroFadeIn = 0.55f;
constexpr float IntroHold = 2.1f;
constexpr float IntroFadeOut = 0.65f;
} // namespace

IntroScreen::IntroScreen(const HudScreenContext& ctx) : IntroScreen(ctx, Build(ctx, *this)) {}

IntroScreen::Widgets IntroScreen::Build(const HudScreenContext& ctx, IntroScreen& self) {
    TangUiKit& kit = ctx.Kit;
    const UiThemeTokens& t = ctx.Theme;
    UiNode& panel = kit.CreateFullRect("IntroPanel", ctx.Root);
    panel.Image = Engine::UI::Image{nullptr, WithAlpha(t.ScrimTint, 0.86f), Engine::UI::ImageType::Simple,
                                    Engine::UI::AspectMode::Stretch, true};
    panel.Group = Engine::UI::CanvasGroup{};
    panel.Button = Engine::UI::Button{};
    panel.Button->Transition = Engine::UI::ButtonTransition::None;
    panel.Button->OnClick.push_back([&self] { self.Finish(); });

    kit.CreateGlowRect("IntroGlow", panel, {0.5f, 0.54f}, {540.0f, 540.0f}, WithAlpha(t.PrimaryAccent, 0.1f));
    UiNode& emblem = kit.CreateIconRect("IntroEmblem", panel, TangUiIconKind::EmblemPenglai, {0.5f, 0.685f},
                                        {86.0f, 86.0f}, t.PrimaryAccent);
    UiNode& chapterNumber = kit.CreateTextRect("IntroChap", panel, Texts::IntroChapterPlaceholder, 28,
                                               WithAlpha(t.PrimaryAccent, 0.88f), TextAnchor::MiddleCenter,
                                               {0.5f, 0.605f}, {400.0f, 44.0f});
    UiNode& title = kit.CreateTextRect("IntroTitle", panel, Texts::IntroTitlePlaceholder, 78, t.TextPrimary,
                                       TextAnchor::MiddleCenter, {0.5f, 0.535f}, {820.0f, 112.0f});
    TangUiKit::AddInkShadow(title, 3.0f, 0.6f);
    UiNode& rule = kit.CreateHorizontalRule("IntroRule", panel, {0.5f, 0.47f}, 180.0f, 2.0f,
                                            WithAlpha(t.PrimaryAccent, 0.5f));
    UiNode& poem = kit.CreateTextRect("IntroPoem", panel, Texts::IntroPoemPlaceholder, 38,
                                      WithAlpha(t.TextPrimary, 0.82f), TextAnchor::MiddleCenter,
                                      {0.5f, 0.39f}, {720.0f, 128.0f});
    kit.CreateIconRect("IntroCue", panel, TangUiIconKind::OpenDiamond, {0.5f, 0.095f}, {20.0f, 20.0f},
                       WithAlpha(t.PrimaryAccent, 0.45f));
    // The words stand where they would on a phone without a cutout, inside what the cutout leaves.
    for (const auto& child : panel.Children()) {
        kit.KeepInSafeArea(*child);
    }
    panel.SetActive(false);
    for (UiNode* content : {&emblem, &chapterNumber, &title, &rule, &poem}) {
        content->Group = Engine::UI::CanvasGroup{};
    }
    return Widgets{panel, emblem, chapterNumber, title, rule, poem};
}

void IntroScreen::Begin(const HudChapter& chapter, std::function<void()> onDone) {
    _w.Emblem.Image->Sprite = _ctx.Kit.Sprites().GetIcon(ChapterEmblem(chapter.Index), 128);
    _w.ChapterNumber.Text->Content = SpaceChineseChars(chapter.ChapterNumber);
    _w.Title.Text->Content = SpaceChineseChars(chapter.Title);
    _w.Poem.Text->Content = chapter.PoemLine1 + "\n" + chapter.PoemLine2;

    _onDone = std::move(onDone);
    _fade = FadeSequence{true, 0, 0.0f};
    _panel.Group->Alpha = _ctx.Running ? 0.0f : 1.0f;
    SetContentAlpha(_panel.Group->Alpha);
}

void IntroScreen::SetContentAlpha(float alpha) const {
    for (UiNode* content : {&_w.Emblem, &_w.ChapterNumber, &_w.Title, &_w.Rule, &_w.Poem}) {
        content->Group->Alpha = alpha;
    }
}

void IntroScreen::Update(float gameDt) {
    if (!_fade.Running || !_ctx.Running) {
        return;
    }
    if (AdvanceFade(_fade, _panel.Group->Alpha, gameDt, {IntroFadeIn, IntroHold, IntroFadeOut})) {
        Finish();
        return;
    }
    // The level dims first; the words come up only over a veil already most of the way there.
    constexpr float TextAfter = 0.6f;
    SetContentAlpha(_fade.Phase == 0
                        ? std::clamp((_panel.Group->Alpha - TextAfter) / (1.0f - TextAfter), 0.0f, 1.0f)
                        : 1.0f);
}

void IntroScreen::Finish() {
    _fade = FadeSequence{};
    _panel.SetActive(false);
    std::function<void()> done = std::move(_onDone);
    _onDone = nullptr;
    if (done) {
        done();
    }
}

void IntroScreen::ApplyTheme(const UiThemeTokens& t) const {
    const Color accent = t.PrimaryAccent;
    TintNode(_w.Emblem, accent);
    TintNode(_panel, WithAlpha(t.ScrimTint, 0.86f));
    TintNode(_w.ChapterNumber, WithAlpha(accent, 0.88f));
    TintNode(_w.Rule, WithAlpha(accent, 0.5f));
}

} // namespace Qiluan::UI

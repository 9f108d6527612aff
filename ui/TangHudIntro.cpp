// The chapter intro: a full-screen card with the chapter's number, title and poem that fades in, holds and
// fades out by itself; a tap anywhere ends it at once.
#include "ui/TangHudController.h"

#include "ui/TangUiSpriteFactory.h"
#include "ui/TangUiText.h"
#include "ui/UiTexts.h"

#include <algorithm>

namespace Qiluan::UI {

namespace {
constexpr float IntroFadeIn = 0.55f;
constexpr float IntroHold = 2.1f;
constexpr float IntroFadeOut = 0.65f;
} // namespace

void TangHudController::BuildIntroPanel() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    UiNode& panel = kit.CreateFullRect("IntroPanel", _canvas->Root());
    _introPanel = &panel;
    panel.Image = Engine::UI::Image{nullptr, WithAlpha(t.ScrimTint, 0.86f), Engine::UI::ImageType::Simple,
                                    Engine::UI::AspectMode::Stretch, true};
    panel.Group = Engine::UI::CanvasGroup{};
    panel.Button = Engine::UI::Button{};
    panel.Button->Transition = Engine::UI::ButtonTransition::None;
    panel.Button->OnClick.push_back([this] { FinishIntroNow(); });

    _introGlow = &kit.CreateGlowRect("IntroGlow", panel, {0.5f, 0.54f}, {540.0f, 540.0f},
                                     WithAlpha(t.PrimaryAccent, 0.1f));
    _introEmblem = &kit.CreateIconRect("IntroEmblem", panel, TangUiIconKind::EmblemPenglai, {0.5f, 0.685f},
                                       {86.0f, 86.0f}, t.PrimaryAccent);
    _introChap = &kit.CreateTextRect("IntroChap", panel, Texts::IntroChapterPlaceholder, 28,
                                     WithAlpha(t.PrimaryAccent, 0.88f), TextAnchor::MiddleCenter,
                                     {0.5f, 0.605f}, {400.0f, 44.0f});
    _introTitle = &kit.CreateTextRect("IntroTitle", panel, Texts::IntroTitlePlaceholder, 78, t.TextPrimary,
                                      TextAnchor::MiddleCenter, {0.5f, 0.535f}, {820.0f, 112.0f});
    TangUiKit::AddInkShadow(*_introTitle, 3.0f, 0.6f);
    _introRule = &kit.CreateHorizontalRule("IntroRule", panel, {0.5f, 0.47f}, 180.0f, 2.0f,
                                           WithAlpha(t.PrimaryAccent, 0.5f));
    _introPoem = &kit.CreateTextRect("IntroPoem", panel, Texts::IntroPoemPlaceholder, 38,
                                     WithAlpha(t.TextPrimary, 0.82f), TextAnchor::MiddleCenter, {0.5f, 0.39f},
                                     {720.0f, 128.0f});
    _introCue = &kit.CreateIconRect("IntroCue", panel, TangUiIconKind::OpenDiamond, {0.5f, 0.095f},
                                    {20.0f, 20.0f}, WithAlpha(t.PrimaryAccent, 0.45f));
    panel.SetActive(false);
}

void TangHudController::ShowChapterIntro(const Core::LevelDefinition& level,
                                         std::function<void()> onComplete) {
    ShowChapterIntro(HudChapterFromLevel(level), std::move(onComplete));
}

void TangHudController::ShowChapterIntro(const HudChapter& chapter, std::function<void()> onComplete) {
    ApplyThemeForLevel(&chapter);
    _titlePanel->SetActive(false);
    _hudPanel->SetActive(false);
    _victory->SetActive(false);
    HideSubModals();
    _introPanel->SetActive(true);

    _introEmblem->Image->Sprite = _sprites.GetIcon(GetChapterEmblem(chapter.Index), 128);
    _introChap->Text->Content = SpaceChineseChars(chapter.ChapterNumber);
    _introTitle->Text->Content = SpaceChineseChars(chapter.Title);
    _introPoem->Text->Content = chapter.PoemLine1 + "\n" + chapter.PoemLine2;

    _onIntroDone = std::move(onComplete);
    _intro = FadeSequence{true, 0, 0.0f};
    _introPanel->Group->Alpha = _running ? 0.0f : 1.0f;
}

void TangHudController::UpdateIntro(float dt) {
    if (!_intro.Running || !_running) {
        return;
    }
    _intro.T += dt;
    if (_intro.Phase == 0) {
        _introPanel->Group->Alpha = std::clamp(_intro.T / IntroFadeIn, 0.0f, 1.0f);
        if (_intro.T >= IntroFadeIn) {
            _introPanel->Group->Alpha = 1.0f;
            _intro = FadeSequence{true, 1, 0.0f};
        }
    } else if (_intro.Phase == 1) {
        if (_intro.T >= IntroHold) {
            _intro = FadeSequence{true, 2, 0.0f};
        }
    } else {
        _introPanel->Group->Alpha = 1.0f - std::clamp(_intro.T / IntroFadeOut, 0.0f, 1.0f);
        if (_intro.T >= IntroFadeOut) {
            FinishIntroNow();
        }
    }
}

void TangHudController::FinishIntroNow() {
    _intro = FadeSequence{};
    if (_introPanel) {
        _introPanel->SetActive(false);
    }
    std::function<void()> done = std::move(_onIntroDone);
    _onIntroDone = nullptr;
    if (done) {
        done();
    }
}

} // namespace Qiluan::UI

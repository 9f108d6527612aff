#include "ui/TangHudController.h"

#include "services/TapPlatformService.h"
#include "ui/TangUiFonts.h"

#include <sstream>
#include <vector>

namespace Qiluan::UI {

TangHudController::TangHudController() : _theme(UiThemeTokens::Default()) {}

TangHudController::~TangHudController() {
    if (_platform) {
        _platform->SetPreviewAdHandler(nullptr);
    }
}

void TangHudController::ShowPreviewAd(std::shared_ptr<Services::RewardedAdSession> session) {
    BeginPreviewAdOverlay(std::move(session));
}

void TangHudController::Initialize(Engine::UI::UiOverlay& overlay, HudGameModel model, HudActions actions,
                                   TangHudSetup setup) {
    _model = std::move(model);
    _actions = std::move(actions);
    Engine::UI::FontPtr font = setup.Font ? setup.Font : LoadChineseCalligraphyFont(overlay.Context().Fonts);
    _kit = std::make_unique<TangUiKit>(std::move(font), _sprites);
    _kit->PlayUiClick = [this] {
        if (_actions.PlayUiClick) {
            _actions.PlayUiClick();
        }
    };
    if (!_model.Chapters.empty()) {
        _theme = ThemeFor(&_model.Chapters.front());
    }
    if (setup.Platform) {
        // The retry-for-rank video grants what the configuration says, not a fixed three.
        const int steps = setup.Platform->Config().adHintStepsPerReward;
        _model.RetryForRankHintSteps = steps > 0 ? steps : 3;
    }
    BuildCanvas(overlay);
    BuildTitlePanel();
    if (setup.TitleKeyArt && _titleKeyArt) {
        const auto& tex = setup.TitleKeyArt;
        _titleKeyArt->Image->Sprite = std::make_shared<Engine::UI::Sprite>(
            "TitleKeyArt", tex,
            Engine::UI::Rect{0.0f, 0.0f, static_cast<float>(tex->Width()), static_cast<float>(tex->Height())},
            glm::vec2{0.5f, 0.5f}, 100.0f);
        _titleKeyArt->SetActive(true);
        _titleFallbackGlow->SetActive(false);
        _titleFallbackMoon->SetActive(false);
    }
    BuildIntroPanel();
    BuildHudPanel();
    BuildChapterDrawer();
    BuildVictoryPanel();
    BuildModals();
    if (setup.Platform) {
        _platform = setup.Platform;
        _platform->SetPreviewAdHandler(this);
    }
}

void TangHudController::BuildCanvas(Engine::UI::UiOverlay& overlay) {
    _overlay = &overlay;
    _canvas = &overlay.AddCanvas("TangUICanvas", 10);
    _canvas->Scaler.ReferenceResolution = {1080.0f, 1920.0f};
    _canvas->Scaler.MatchWidthOrHeight = 0.5f;
}

void TangHudController::SetScreen(const ScreenSafeArea& area) {
    if (_kit) {
        _kit->ApplySafeArea(area);
    }
}

void TangHudController::Update(float unscaledDt, float gameDt) {
    if (!_kit) {
        return;
    }
    _kit->UpdateButtonFx(unscaledDt);
    if (_titlePanel && _titlePanel->ActiveSelf() && _titleKeyArt && _titleKeyArt->ActiveSelf()) {
        _titleDriftTime += unscaledDt;
        const float s = 1.018f + 0.016f * std::sin(0.35f * _titleDriftTime);
        _titleKeyArt->Rect.LocalScale = {s, s};
    }
    UpdateHintPulse(unscaledDt);
    UpdatePulses(unscaledDt);
    UpdateIntro(gameDt);
    UpdateToast(unscaledDt);
    UpdateModals(unscaledDt);
}

bool TangHudController::IsScreenPointOverUi(glm::vec2 screenPx) const {
    if (!_overlay) {
        return false;
    }
    std::vector<Engine::UI::Canvas*> canvases;
    for (const auto& c : _overlay->Canvases()) {
        canvases.push_back(c.get());
    }
    return Engine::UI::EventSystem::RaycastAll(canvases, screenPx) != nullptr;
}

UiNode* TangHudController::Find(const std::string& path) const {
    if (!_canvas) {
        return nullptr;
    }
    UiNode* node = &_canvas->Root();
    std::stringstream in(path);
    std::string part;
    while (node && std::getline(in, part, '/')) {
        node = node->FindChild(part);
    }
    return node;
}

bool TangHudController::IsTitleShown() const {
    return _titlePanel && _titlePanel->ActiveSelf();
}
bool TangHudController::IsIntroShown() const {
    return _introPanel && _introPanel->ActiveSelf();
}
bool TangHudController::IsHudShown() const {
    return _hudPanel && _hudPanel->ActiveSelf();
}
bool TangHudController::IsDrawerShown() const {
    return _drawer && _drawer->ActiveSelf();
}
bool TangHudController::IsVictoryShown() const {
    return _victory && _victory->ActiveSelf();
}
float TangHudController::IntroAlpha() const {
    return _introPanel && _introPanel->Group ? _introPanel->Group->Alpha : 0.0f;
}
float TangHudController::ToastAlpha() const {
    return _toastBox && _toastBox->Group ? _toastBox->Group->Alpha : 0.0f;
}

TangUiIconKind TangHudController::GetChapterEmblem(int index) {
    switch (index) {
    case 0:
        return TangUiIconKind::EmblemTutorial;
    case 1:
        return TangUiIconKind::EmblemPenglai;
    case 2:
        return TangUiIconKind::EmblemArmillary;
    case 3:
        return TangUiIconKind::EmblemLotusArch;
    case 4:
        return TangUiIconKind::EmblemCrescent;
    default:
        return TangUiIconKind::EmblemTaijiHalo;
    }
}

UiThemeTokens TangHudController::ThemeFor(const HudChapter* chapter) {
    if (chapter == nullptr || PaletteIsEmpty(chapter->Palette)) {
        return UiThemeTokens::Default();
    }
    return UiThemeTokens::FromPalette(chapter->Palette, chapter->Theme);
}

void TangHudController::ApplyThemeForLevel(const Core::LevelDefinition* level) {
    if (level == nullptr) {
        ApplyThemeForLevel(static_cast<const HudChapter*>(nullptr));
        return;
    }
    const HudChapter chapter = HudChapterFromLevel(*level);
    ApplyThemeForLevel(&chapter);
}

void TangHudController::ApplyThemeForLevel(const HudChapter* chapter) {
    _theme = ThemeFor(chapter);
    const UiThemeTokens& t = _theme;
    const Color accent = t.PrimaryAccent;
    auto tint = [](UiNode* n, Color c) {
        if (n && n->Image) {
            n->Image->Color = c;
        }
        if (n && n->Text) {
            n->Text->Color = c;
        }
    };
    tint(_titleTopVignette, WithAlpha(t.ScrimTint, 0.72f));
    tint(_titleBottomVignette, WithAlpha(t.ScrimTint, 0.8f));
    for (UiNode* n : {_titleMain, _introEmblem, _hudChapter, _stepGlyph, _toastText, _drawerTitle,
                      _victoryEmblemIcon, _vTitle}) {
        tint(n, accent);
    }
    tint(_startButton.Background, t.ActionFill);
    tint(_victoryNext.Background, t.ActionFill);
    tint(_startButton.Ring, WithAlpha(accent, 0.55f));
    tint(_titleDiamond, WithAlpha(accent, 0.85f));
    tint(_introPanel, WithAlpha(t.ScrimTint, 0.86f));
    tint(_introChap, WithAlpha(accent, 0.88f));
    tint(_introRule, WithAlpha(accent, 0.5f));
    tint(_hudTopScrim, WithAlpha(t.ScrimTint, 0.48f));
    for (UiNode* n : {_taijiBg, _stepPillBg, _resetBtn.Background, _guideBtn.Background, _menuBtn.Background,
                      _audioBtn.Background}) {
        tint(n, t.GlassFill);
    }
    for (UiNode* n : {_taijiRing, _stepPillRing, _resetBtn.Ring, _guideBtn.Ring, _menuBtn.Ring,
                      _audioBtn.Ring, _toastRing, _drawerClose.Ring, _victoryReplay.Ring}) {
        tint(n, t.Hairline);
    }
    tint(_toastBg, WithAlpha(t.ModalSurface, 0.86f));
    tint(_drawer, WithAlpha(t.ScrimTint, 0.78f));
    tint(_victory, WithAlpha(t.ScrimTint, 0.78f));
    tint(_drawerCard, t.ModalSurface);
    tint(_victoryCard, t.ModalSurface);
    tint(_drawerCardRing, WithAlpha(accent, 0.45f));
    tint(_victoryCardRing, WithAlpha(accent, 0.55f));
    tint(_victoryHalo, WithAlpha(accent, 0.22f));
    tint(_drawerClose.Background, t.RowSurface);
    tint(_victoryReplay.Background, t.RowSurface);
    tint(_victoryEmblemDisc, WithAlpha(t.ActionFill, 0.34f));
    tint(_victoryEmblemRing, WithAlpha(accent, 0.8f));
    tint(_vOptVal, t.ActiveGlow);
    tint(_vRankText, t.ActiveGlow);
    tint(_vRankPill, WithAlpha(t.ActiveGlow, 0.14f));
    ApplyModalTheme();
}

} // namespace Qiluan::UI

// The controller of the interface: builds the parts on one canvas, routes the game's calls to them, keeps
// the chapter's colours on every part, and answers what the parts ask of each other.
#include "ui/TangHudController.h"

#include "services/TapPlatformService.h"
#include "ui/TangUiFonts.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace Qiluan::UI {

// Declared in drawing order: later parts draw above earlier ones, the modals above every screen.
struct TangHudController::Screens {
    Screens(const HudScreenContext& ctx, HudRouter& router)
        : Title(ctx, router), Intro(ctx), Hud(ctx, router), Drawer(ctx, router), Victory(ctx, router),
          Hint(ctx, router, Tints), Preview(ctx, Tints), Board(ctx, router, Tints), Cloud(ctx, router, Tints),
          Codex(ctx, router, Tints) {}

    ModalTints Tints; // the modals' widgets that follow the chapter's colours
    TitleScreen Title;
    IntroScreen Intro;
    GameplayHud Hud;
    ChapterDrawer Drawer;
    VictoryPanel Victory;
    HintModal Hint;
    AdPreviewModal Preview;
    LeaderboardModal Board;
    CloudSaveModal Cloud;
    CodexModal Codex;
};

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
    _model.LiveAds = setup.Platform && setup.Platform->Config().HasLiveAdConfig();
    if (setup.Platform) {
        // The retry-for-rank video grants what the configuration says, not a fixed three.
        const int steps = setup.Platform->Config().AdHintStepsPerReward;
        _model.RetryForRankHintSteps = steps > 0 ? steps : 3;
    }
    _overlay = &overlay;
    _canvas = &overlay.AddCanvas("TangUICanvas", 10);
    _canvas->Scaler.ReferenceResolution = {1080.0f, 1920.0f};
    _canvas->Scaler.MatchWidthOrHeight = 0.5f;
    // 48 dp, a thumb's width on a 1080-pixel-wide phone: buttons drawn smaller answer to taps this far out.
    _canvas->MinTouchSize = MinTouchTargetPx;
    _context = std::make_unique<HudScreenContext>(
        HudScreenContext{*_kit, _canvas->Root(), _theme, _model, _actions, _running});
    _screens = std::make_unique<Screens>(*_context, static_cast<HudRouter&>(*this));
    _screens->Title.SetKeyArt(setup.TitleKeyArt);
    _settings = setup.Settings;
    if (setup.Platform) {
        _platform = setup.Platform;
        _platform->SetPreviewAdHandler(this);
    }
}

void TangHudController::IntroduceCaptionsOnce(const char* group, const char* key) {
    if (_settings == nullptr || _settings->HasKey(key)) {
        return;
    }
    _settings->SetInt(key, 1);
    _kit->IntroduceCaptions(group);
}

void TangHudController::SetScreen(const ScreenSafeArea& area) {
    if (_kit) {
        _kit->ApplySafeArea(area);
    }
}

void TangHudController::Update(float unscaledDt, float gameDt) {
    if (!_screens) {
        return;
    }
    // A screen is seen once it is the one on show when a frame is drawn (the title stands behind a chapter
    // started at once from the command line without being seen).
    if (IsTitleShown() && !IsIntroShown() && !IsHudShown()) {
        IntroduceCaptionsOnce(TitleCaptionGroup, SeenTitleCaptionsKey);
    }
    if (IsHudShown() && !IsIntroShown()) {
        IntroduceCaptionsOnce(PlayCaptionGroup, SeenPlayCaptionsKey);
    }
    _kit->UpdateButtonFx(unscaledDt);
    _screens->Title.Update(unscaledDt);
    _screens->Hud.Update(unscaledDt);
    _screens->Intro.Update(gameDt);
    if (_screens->Victory.Update(unscaledDt, _screens->Hud.HasToastWordsLeft())) {
        StopToast(); // the panel is up: the play's words are done
    }
    _screens->Preview.Update(unscaledDt);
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

// ---- Screens ----

void TangHudController::ShowTitleScreen() {
    if (!_screens) {
        return; // nothing is built before Initialize
    }
    if (const HudChapter* current = _model.Current()) {
        ApplyThemeForLevel(current);
    }
    Screens& s = *_screens;
    s.Title.RefreshStartLabel(_model.StartResumes);
    s.Title.SetShown(true);
    s.Hud.SetShown(false);
    s.Intro.SetShown(false);
    s.Victory.Hide();
    s.Drawer.SetShown(false);
    HideSubModals();
    RefreshAudioButton();
}

void TangHudController::ShowChapterIntro(const Core::LevelDefinition& level,
                                         std::function<void()> onComplete) {
    ShowChapterIntro(HudChapterFromLevel(level), std::move(onComplete));
}

void TangHudController::ShowChapterIntro(const HudChapter& chapter, std::function<void()> onComplete) {
    if (!_screens) {
        return;
    }
    ApplyThemeForLevel(&chapter);
    Screens& s = *_screens;
    s.Title.SetShown(false);
    s.Hud.SetShown(false);
    s.Victory.Hide();
    HideSubModals();
    s.Intro.SetShown(true);
    s.Intro.Begin(chapter, std::move(onComplete));
}

void TangHudController::FinishIntroNow() {
    if (_screens) {
        _screens->Intro.Finish();
    }
}

void TangHudController::ShowGameplayHud(const Core::LevelDefinition& level, Core::PuzzleState state,
                                        int moves) {
    ShowGameplayHud(HudChapterFromLevel(level), state, moves);
}

void TangHudController::ShowGameplayHud(const HudChapter& chapter, Core::PuzzleState state, int moves) {
    if (!_screens) {
        return;
    }
    ApplyThemeForLevel(&chapter);
    Screens& s = *_screens;
    s.Title.SetShown(false);
    s.Intro.SetShown(false);
    s.Victory.Hide();
    s.Drawer.SetShown(false);
    s.Hud.SetShown(true);
    s.Hud.Refresh(chapter, state, moves);
    RefreshAudioButton();
}

void TangHudController::ToggleMute() {
    if (_actions.ToggleMute) {
        _model.Muted = _actions.ToggleMute();
    }
    RefreshAudioButton();
}

void TangHudController::RefreshAudioButton() {
    if (!_screens) {
        return;
    }
    const bool muted = _model.Muted;
    const auto sprite = _sprites.GetIcon(muted ? TangUiIconKind::SoundOff : TangUiIconKind::SoundOn, 128);
    const Color color = muted ? WithAlpha(_theme.TextSecondary, 0.58f) : _theme.TextPrimary;
    for (UiNode* icon : {&_screens->Hud.AudioIcon(), &_screens->Title.AudioIcon()}) {
        if (icon->Image) {
            icon->Image->Sprite = sprite;
            icon->Image->Color = color;
        }
    }
}

void TangHudController::ShowHintNudgeBubble(const std::string& message, bool pulseHighlight) {
    if (_screens) {
        _screens->Hud.ShowHintNudgeBubble(message, pulseHighlight);
    }
}

void TangHudController::HideHintNudgeBubble() {
    if (_screens) {
        _screens->Hud.HideHintNudgeBubble();
    }
}

void TangHudController::ShowToast(const std::string& message) {
    if (_screens) {
        _screens->Hud.ShowToast(message);
    }
}

void TangHudController::StopToast() {
    if (_screens) {
        _screens->Hud.StopToast();
    }
}

void TangHudController::OpenChapterDrawer() {
    if (!_screens) {
        return;
    }
    if (const HudChapter* current = _model.Current()) {
        ApplyThemeForLevel(current);
    }
    const HudChapter* current = _model.Current();
    const bool fromPlay = !IsTitleShown();
    // From the title the drawer marks the chapter 启程 would open.
    const int currentIndex = fromPlay ? (current ? current->Index : -1) : _model.StartChapter;
    _screens->Drawer.Open(currentIndex, fromPlay);
}

void TangHudController::ReturnToTitleFromDrawer() {
    if (!_screens) {
        return;
    }
    _screens->Drawer.SetShown(false);
    if (_actions.ReturnToTitle) {
        _actions.ReturnToTitle();
    } else {
        ShowTitleScreen();
    }
}

void TangHudController::StartChapterFromDrawer(int index) {
    if (!_screens) {
        return;
    }
    Screens& s = *_screens;
    s.Drawer.SetShown(false);
    s.Title.SetShown(false);
    s.Victory.Hide();
    if (_actions.StartLevel) {
        _actions.StartLevel(index, true);
    }
}

void TangHudController::ShowVictoryScreen(const Core::LevelDefinition& level, int moves, int optimalSteps) {
    ShowVictoryScreen(HudChapterFromLevel(level), moves, optimalSteps);
}

void TangHudController::ShowVictoryScreen(const HudChapter& chapter, int moves, int optimalSteps) {
    if (!_screens) {
        return;
    }
    ApplyThemeForLevel(&chapter);
    Screens& s = *_screens;
    s.Drawer.SetShown(false);
    s.Victory.Fill(chapter, moves, optimalSteps);
    s.Victory.Reveal();
    if (s.Victory.IsRevealPending()) {
        s.Hud.HurryToast(); // the last words of the play (the final seal) belong to the bloom
    } else {
        StopToast(); // the panel is up: the play's words are done
    }
}

void TangHudController::OnVictoryNextClicked() {
    const HudChapter* current = _model.Current();
    const int next = current ? current->Index + 1 : 0;
    if (next < static_cast<int>(_model.Chapters.size())) {
        if (_actions.StartLevel) {
            _actions.StartLevel(next, true);
        }
    } else {
        OpenChapterDrawer();
    }
}

// ---- Shared by the parts ----

bool AdvanceFade(FadeSequence& fade, float& alpha, float dt, const FadeTimes& times) {
    fade.T += dt;
    if (fade.Phase == 0) {
        alpha = std::clamp(fade.T / times.In, 0.0f, 1.0f);
        if (fade.T >= times.In) {
            alpha = 1.0f;
            fade = FadeSequence{true, 1, 0.0f};
        }
    } else if (fade.Phase == 1) {
        if (fade.T >= times.Hold) {
            fade = FadeSequence{true, 2, 0.0f};
        }
    } else {
        alpha = 1.0f - std::clamp(fade.T / times.Out, 0.0f, 1.0f);
        if (fade.T >= times.Out) {
            alpha = 0.0f;
            fade = FadeSequence{};
            return true;
        }
    }
    return false;
}

// ---- Colours ----

TangUiIconKind ChapterEmblem(int index) {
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

UiThemeTokens ThemeForChapter(const HudChapter* chapter) {
    if (chapter == nullptr || PaletteIsEmpty(chapter->Palette)) {
        return UiThemeTokens::Default();
    }
    return UiThemeTokens::FromPalette(chapter->Palette, chapter->Theme);
}

TangUiIconKind TangHudController::GetChapterEmblem(int index) {
    return ChapterEmblem(index);
}

UiThemeTokens TangHudController::ThemeFor(const HudChapter* chapter) {
    return ThemeForChapter(chapter);
}

std::string TangHudController::RetryForRankLabel(int steps) {
    return VictoryPanel::RetryForRankLabel(steps);
}

std::string TangHudController::RankLine(bool isTutorial, int moves, int optimalSteps) {
    return VictoryPanel::RankLine(isTutorial, moves, optimalSteps);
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
    if (!_screens) {
        return;
    }
    Screens& s = *_screens;
    s.Title.ApplyTheme(_theme);
    s.Intro.ApplyTheme(_theme);
    s.Hud.ApplyTheme(_theme);
    s.Drawer.ApplyTheme(_theme);
    s.Victory.ApplyTheme(_theme);
    s.Tints.Paint(_theme);
    s.Board.ApplyTabs(_theme);
    s.Codex.ApplyTabs(_theme);
}

// ---- Modals ----

void TangHudController::SetPlatformService(Services::TapPlatformService* platform) {
    if (_platform == platform) {
        return;
    }
    if (_platform) {
        _platform->SetPreviewAdHandler(nullptr);
    }
    _platform = platform;
    _model.LiveAds = _platform && _platform->Config().HasLiveAdConfig();
    if (_platform) {
        _platform->SetPreviewAdHandler(this);
        _model.RetryForRankHintSteps = HintStepsPerReward();
    }
}

int TangHudController::HintStepsPerReward() const {
    const int configured = _platform ? _platform->Config().AdHintStepsPerReward : 0;
    return configured > 0 ? configured : 3;
}

void TangHudController::OpenHintAdModal(const std::string& customTitle, const std::string& customLead) {
    _lastModalRequest = "hint";
    const HudChapter* current = _model.Current();
    if (!_screens || current == nullptr || current->IsTutorial) {
        return;
    }
    _screens->Hint.Open(customTitle, customLead);
}

void TangHudController::BeginPreviewAdOverlay(std::shared_ptr<Services::RewardedAdSession> session) {
    _lastModalRequest = "preview";
    if (!_screens) {
        if (session) {
            session->Cancel(Texts::PreviewNotReadyReason);
        }
        return;
    }
    _screens->Preview.Begin(std::move(session), _model.LiveAds);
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

void TangHudController::OpenLeaderboardModal() {
    _lastModalRequest = "leaderboard";
    if (_screens) {
        _screens->Board.Open();
    }
}

void TangHudController::OpenCloudSaveModal() {
    _lastModalRequest = "cloud";
    if (_screens) {
        _screens->Cloud.Open();
    }
}

void TangHudController::OpenCodexModal(int tab) {
    _lastModalRequest = "codex:" + std::to_string(tab);
    if (!_screens) {
        return;
    }
    const HudChapter* current = _model.Current();
    const bool inPlay = current != nullptr && IsHudShown();
    _screens->Codex.Open(tab, inPlay,
                         inPlay && !current->IsTutorial && !_model.AttemptCleared && !IsVictoryShown());
}

bool TangHudController::HandleBackKey() {
    if (!_screens) {
        return false;
    }
    Screens& s = *_screens;
    // The topmost open modal is the one drawn last among the canvas's children.
    UiNode* const candidates[] = {&s.Hint.Panel(),  &s.Preview.Panel(), &s.Board.Panel(),
                                  &s.Cloud.Panel(), &s.Codex.Panel(),   &s.Drawer.Panel()};
    UiNode* top = nullptr;
    for (UiNode* n : candidates) {
        if (n->ActiveSelf() && (top == nullptr || n->SiblingIndex() > top->SiblingIndex())) {
            top = n;
        }
    }
    if (top == nullptr) {
        return false;
    }
    if (top == &s.Preview.Panel()) {
        s.Preview.Cancel(); // leaving the video early is giving up on its reward
    } else {
        top->SetActive(false);
    }
    return true;
}

void TangHudController::HideSubModals() {
    if (!_screens) {
        return;
    }
    Screens& s = *_screens;
    s.Hud.HideHintNudgeBubble();
    s.Hint.SetShown(false);
    s.Board.SetShown(false);
    s.Cloud.SetShown(false);
    s.Codex.SetShown(false);
}

// ---- State the tests and the capture tool look at ----

bool TangHudController::IsTitleShown() const {
    return _screens && _screens->Title.IsShown();
}
bool TangHudController::IsIntroShown() const {
    return _screens && _screens->Intro.IsShown();
}
bool TangHudController::IsHudShown() const {
    return _screens && _screens->Hud.IsShown();
}
bool TangHudController::IsDrawerShown() const {
    return _screens && _screens->Drawer.IsShown();
}
bool TangHudController::IsVictoryShown() const {
    return _screens && _screens->Victory.IsShown();
}
bool TangHudController::IsHintModalShown() const {
    return _screens && _screens->Hint.IsShown();
}
bool TangHudController::IsPreviewOverlayShown() const {
    return _screens && _screens->Preview.IsShown();
}
bool TangHudController::IsLeaderboardShown() const {
    return _screens && _screens->Board.IsShown();
}
bool TangHudController::IsCloudSaveShown() const {
    return _screens && _screens->Cloud.IsShown();
}
bool TangHudController::IsCodexShown() const {
    return _screens && _screens->Codex.IsShown();
}
int TangHudController::CodexTab() const {
    return _screens ? _screens->Codex.Tab() : 0;
}
bool TangHudController::LeaderboardShowsStepsBoard() const {
    return _screens && _screens->Board.ShowsStepsBoard();
}
float TangHudController::IntroAlpha() const {
    return _screens ? _screens->Intro.Alpha() : 0.0f;
}
std::string TangHudController::ToastText() const {
    return _screens ? _screens->Hud.ToastText() : std::string();
}
int TangHudController::ToastSerial() const {
    return _screens ? _screens->Hud.ToastSerial() : 0;
}
float TangHudController::ToastAlpha() const {
    return _screens ? _screens->Hud.ToastAlpha() : 0.0f;
}

} // namespace Qiluan::UI

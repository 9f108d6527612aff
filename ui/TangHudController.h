// The whole interface of the game on one canvas: title screen, chapter intro, gameplay HUD, chapter drawer
// and victory panel (and the modals built on the same kit). Each of them is its own part (ui/HudScreens.h),
// built once by Initialize and only shown and hidden afterwards; the controller routes the game's calls to
// them and answers what they ask of each other. The game talks to it through the operations below; it
// answers through HudActions and reads HudGameModel.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleState.h"
#include "engine/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiOverlay.h"
#include "services/PreviewAdHandler.h"
#include "services/RewardedAdSession.h"
#include "services/TapPlatformService.h"
#include "ui/HudGameModel.h"
#include "ui/HudScreens.h"
#include "ui/TangUiKit.h"
#include "ui/TangUiSpriteFactory.h"
#include "ui/UiThemeTokens.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Services {
class TapPlatformService;
}

namespace Qiluan::UI {

// What Initialize needs besides the game's model and actions.
struct TangHudSetup {
    Engine::UI::FontPtr Font; // null: LoadChineseCalligraphyFont from the overlay's font library
    // The title key art ("Backdrops/BG_MainMenu_YunShang"); null when the resource does not load.
    Engine::UI::TexturePtr TitleKeyArt;
    // The platform service, when the game has one: the interface becomes its handler of preview videos.
    Services::TapPlatformService* Platform = nullptr;
    // Where the interface remembers what the player has seen (the icon captions shown once); null: nothing
    // is remembered and the captions are never introduced (stills for review, tests).
    Engine::Settings* Settings = nullptr;
};

// Settings keys: the title's and the play screen's icon captions have been shown once.
inline constexpr const char* SeenTitleCaptionsKey = "QLN_UiSeen_TitleCaptions";
inline constexpr const char* SeenPlayCaptionsKey = "QLN_UiSeen_PlayCaptions";

// The least touch target of every button, in reference pixels (48 dp on a 1080-wide phone).
inline constexpr float MinTouchTargetPx = 126.0f;

class TangHudController : public Services::IPreviewAdHandler, private HudRouter {
public:
    TangHudController();
    // Stops being the platform's preview handler, so the service never calls a controller that is gone.
    ~TangHudController() override;
    TangHudController(const TangHudController&) = delete;
    TangHudController& operator=(const TangHudController&) = delete;

    // Builds the canvas "TangUICanvas" on the overlay and every screen, each hidden until shown. The buttons
    // call back into this controller: it must outlive the overlay's frames.
    void Initialize(Engine::UI::UiOverlay& overlay, HudGameModel model, HudActions actions,
                    TangHudSetup setup = {});

    // The game keeps this up to date (chapter list and progress, current chapter, hint steps, mute).
    HudGameModel& Model() { return _model; }
    const HudGameModel& Model() const { return _model; }
    HudActions& Actions() { return _actions; }

    // False while nothing runs the frame loop (a still for review): cards show at full opacity, no pulses.
    void SetRunning(bool running) { _running = running; }
    // Screen and safe area in pixels; safe roots follow it.
    void SetScreen(const ScreenSafeArea& area);
    // One frame: unscaled (real) time for toasts, pulses and buttons; game time for the intro.
    void Update(float unscaledDt, float gameDt);

    // Whether a screen point (pixels, origin bottom-left) lies over an element that takes clicks, so that a
    // press there belongs to the interface and not to the world.
    bool IsScreenPointOverUi(glm::vec2 screenPx) const;

    // Screens.
    void ShowTitleScreen();
    void ShowChapterIntro(const HudChapter& chapter, std::function<void()> onComplete);
    void ShowChapterIntro(const Core::LevelDefinition& level, std::function<void()> onComplete);
    void FinishIntroNow();
    void ShowGameplayHud(const HudChapter& chapter, Core::PuzzleState state, int moves);
    void ShowGameplayHud(const Core::LevelDefinition& level, Core::PuzzleState state, int moves);
    void RefreshAudioButton();
    void ShowHintNudgeBubble(const std::string& message, bool pulseHighlight);
    void HideHintNudgeBubble();
    void ShowToast(const std::string& message) override;
    // Stops a running toast and hides it at once.
    void StopToast();
    void HideSubModals();
    void OpenChapterDrawer() override;
    void ShowVictoryScreen(const HudChapter& chapter, int moves, int optimalSteps);
    void ShowVictoryScreen(const Core::LevelDefinition& level, int moves, int optimalSteps);
    void OnVictoryNextClicked() override;
    void ApplyThemeForLevel(const HudChapter* chapter);
    void ApplyThemeForLevel(const Core::LevelDefinition* level);

    // Modals built on this kit (hint, video preview, boards, backup, codex), each raised above every screen.
    // The hint modal: the live optimal-step count, the configured grant, and the rewarded request. Empty
    // texts take the standard title and lead. Nothing opens without a current main chapter.
    void OpenHintAdModal(const std::string& customTitle = {}, const std::string& customLead = {}) override;
    // The codex on a tab (0 play, 1 artefacts, 2 current chapter; the chapter tab only opens during play).
    void OpenCodexModal(int tab) override;
    void OpenLeaderboardModal() override;
    void OpenCloudSaveModal() override;
    // The preview overlay for a rewarded session no real video can serve: counts down AdPreviewDuration on
    // real time, then completes the session with its reward; giving up cancels it. A new session answers
    // the one it replaces (as cancelled) first, so every requester hears exactly once.
    void BeginPreviewAdOverlay(std::shared_ptr<Services::RewardedAdSession> session);
    // The same for a caller without a session: `onFinished(true)` grants the reward.
    void BeginPreviewAdOverlay(std::function<void(bool completed)> onFinished);
    // The platform service's preview video: shows the timed preview overlay for the session, which the
    // overlay completes (or cancels) itself.
    void ShowPreviewAd(std::shared_ptr<Services::RewardedAdSession> session) override;
    // Replaces the platform service given at Initialize (null: none): the modals read it (configured steps
    // per video, SDK state, last sync message; without one 3 steps, no native board, "本地存档已就绪"), and
    // the interface is its preview handler while both live.
    void SetPlatformService(Services::TapPlatformService* platform);
    // Back button / Escape: closes the topmost open modal (the preview overlay counts as giving up).
    // False when none was open, so the caller may use the key for something else.
    bool HandleBackKey();
    // Steps one video grants: the configured count when positive, else 3.
    int HintStepsPerReward() const override;
    bool IsHintModalShown() const;
    bool IsPreviewOverlayShown() const;
    bool IsLeaderboardShown() const;
    bool IsCloudSaveShown() const;
    bool IsCodexShown() const;
    int CodexTab() const;
    bool LeaderboardShowsStepsBoard() const;
    std::string LastModalRequest() const { return _lastModalRequest; }

    static TangUiIconKind GetChapterEmblem(int index);
    static UiThemeTokens ThemeFor(const HudChapter* chapter);
    // "看激励视频 · 携 N 步指引再战冲榜" with the configured step count.
    static std::string RetryForRankLabel(int steps);
    // The rank line of a clear.
    static std::string RankLine(bool isTutorial, int moves, int optimalSteps);

    // State the tests and the capture tool look at.
    const UiThemeTokens& Theme() const { return _theme; }
    Engine::UI::Canvas* Canvas() const { return _canvas; }
    TangUiKit& Kit() { return *_kit; }
    bool IsTitleShown() const;
    bool IsIntroShown() const;
    bool IsHudShown() const;
    bool IsDrawerShown() const;
    bool IsVictoryShown() const;
    float IntroAlpha() const;
    float ToastAlpha() const;
    // The toast showing (or last shown), and how many have started showing.
    std::string ToastText() const;
    int ToastSerial() const;
    // Any widget by its path of names from the canvas root ("HudPanel/HudSafe/StepPill"), or null.
    UiNode* Find(const std::string& path) const;

private:
    // Every part, in drawing order (later above), with the tints the modals share.
    struct Screens;

    // What the parts ask of each other.
    void ToggleMute() override;
    void StartChapterFromDrawer(int index) override;
    void ReturnToTitleFromDrawer() override;
    Services::TapPlatformService* Platform() const override { return _platform; }

    HudGameModel _model;
    HudActions _actions;
    UiThemeTokens _theme;
    bool _running = true;
    TangUiSpriteFactory _sprites; // before the kit, which draws from it
    std::unique_ptr<TangUiKit> _kit;
    Engine::UI::Canvas* _canvas = nullptr;
    Engine::UI::UiOverlay* _overlay = nullptr;
    std::string _lastModalRequest;
    Services::TapPlatformService* _platform = nullptr;
    Engine::Settings* _settings = nullptr;
    // Shows a screen's icon captions the first time it is seen, and remembers that under `key`.
    void IntroduceCaptionsOnce(const char* group, const char* key);
    std::unique_ptr<HudScreenContext> _context;
    std::unique_ptr<Screens> _screens;
};

} // namespace Qiluan::UI

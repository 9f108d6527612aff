// The screens and modals of the interface, each a small part that builds and owns its widgets (references to
// nodes of its own panel, which is never destroyed while the part lives) and its own state. TangHudController
// builds them in drawing order, routes the game's calls to them, and answers what they ask of each other
// through HudRouter.
#pragma once

#include "core/PuzzleState.h"
#include "services/RewardedAdSession.h"
#include "services/TapPlatformService.h"
#include "ui/HudGameModel.h"
#include "ui/TangUiKit.h"
#include "ui/UiThemeTokens.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qiluan::UI {

// The groups of round-icon captions, introduced once each (the first title screen, the first play).
inline constexpr const char* TitleCaptionGroup = "title";
inline constexpr const char* PlayCaptionGroup = "play";

// How long the preview overlay stands in for a video, in real seconds.
inline constexpr float AdPreviewDuration = 3.0f;

// What every part is built with and reads while shown. The references are the controller's, which
// outlives its parts; Theme is the current chapter's colours.
struct HudScreenContext {
    TangUiKit& Kit;
    UiNode& Root; // the canvas root: each part adds its panel here
    const UiThemeTokens& Theme;
    HudGameModel& Model;
    HudActions& Actions;
    const bool& Running; // false while nothing runs the frame loop (a still): no fades, no pulses
};

// What one part asks of the others, answered by the controller.
class HudRouter {
public:
    virtual void ToggleMute() = 0;
    virtual void OpenChapterDrawer() = 0;
    virtual void OpenCodexModal(int tab) = 0;
    virtual void OpenLeaderboardModal() = 0;
    virtual void OpenCloudSaveModal() = 0;
    virtual void OpenHintAdModal(const std::string& customTitle, const std::string& customLead) = 0;
    // A chapter card of the drawer was tapped: leave the covering screens and start it with its poem.
    virtual void StartChapterFromDrawer(int index) = 0;
    // The drawer's "back to the title" entry: leave play for the title screen.
    virtual void ReturnToTitleFromDrawer() = 0;
    virtual void OnVictoryNextClicked() = 0;
    virtual void ShowToast(const std::string& message) = 0;
    virtual int HintStepsPerReward() const = 0;
    virtual Services::TapPlatformService* Platform() const = 0;

protected:
    ~HudRouter() = default;
};

// Recolours a widget's image and text (whichever it has) for a new chapter.
inline void TintNode(UiNode& node, Color color) {
    if (node.Image) {
        node.Image->Color = color;
    }
    if (node.Text) {
        node.Text->Color = color;
    }
}

// Timed fade of a card or a toast: in, hold, out; advanced by frame time.
struct FadeSequence {
    bool Running = false;
    int Phase = 0; // 0 in, 1 hold, 2 out
    float T = 0.0f;
};

// Seconds of each phase of a fade.
struct FadeTimes {
    float In = 0.0f;
    float Hold = 0.0f;
    float Out = 0.0f;
};

// Advances a running fade by dt and sets `alpha` to match; true once the fade-out has ended (alpha 0, the
// fade stopped).
bool AdvanceFade(FadeSequence& fade, float& alpha, float dt, const FadeTimes& times);

// Shown or hidden with its panel; the panel of every part is a direct child of the canvas root.
class HudPanelPart {
public:
    UiNode& Panel() const { return _panel; }
    bool IsShown() const { return _panel.ActiveSelf(); }
    void SetShown(bool shown) { _panel.SetActive(shown); }

protected:
    explicit HudPanelPart(UiNode& panel) : _panel(panel) {}
    UiNode& _panel;
};

// The title screen: key art (or a dusk wash when there is none), the game's name and its entry buttons.
class TitleScreen : public HudPanelPart {
public:
    TitleScreen(const HudScreenContext& ctx, HudRouter& router);
    // The key art replaces the dusk wash and the moon.
    void SetKeyArt(const Engine::UI::TexturePtr& texture);
    void ApplyTheme(const UiThemeTokens& t) const;
    // 启程 reads "继续" when it takes up a saved attempt.
    void RefreshStartLabel(bool resumes) const;
    // The slow drift of the key art, on real time.
    void Update(float unscaledDt);
    UiNode& AudioIcon() const { return _w.AudioIcon; }

private:
    struct Widgets {
        UiNode& Panel;
        UiNode& KeyArt;
        UiNode& FallbackGlow; // the wash and the moon stand in for missing key art
        UiNode& TopVignette;
        UiNode& BottomVignette;
        UiNode& FallbackMoon;
        UiNode& Diamond;
        UiNode& MainTitle;
        PillButtonParts Start;
        UiNode& AudioIcon;
    };
    static Widgets Build(const HudScreenContext& ctx, HudRouter& router);
    explicit TitleScreen(Widgets w) : HudPanelPart(w.Panel), _w(w) {}

    Widgets _w;
    float _driftTime = 0.0f;
};

// The chapter intro: a full-screen card with the chapter's number, title and poem that fades in, holds and
// fades out by itself; a tap anywhere ends it at once.
class IntroScreen : public HudPanelPart {
public:
    explicit IntroScreen(const HudScreenContext& ctx);
    // Fills the card and starts the fade; `onDone` is called once, when the card goes.
    void Begin(const HudChapter& chapter, std::function<void()> onDone);
    void Finish();
    void Update(float gameDt);
    float Alpha() const { return _panel.Group ? _panel.Group->Alpha : 0.0f; }
    void ApplyTheme(const UiThemeTokens& t) const;

private:
    struct Widgets {
        UiNode& Panel; // the veil, with the fade group and the tap that ends the intro
        UiNode& Emblem;
        UiNode& ChapterNumber;
        UiNode& Title;
        UiNode& Rule;
        UiNode& Poem;
    };
    static Widgets Build(const HudScreenContext& ctx, IntroScreen& self);
    // The card's words and emblem, over the veil's own fade.
    void SetContentAlpha(float alpha) const;
    IntroScreen(const HudScreenContext& ctx, Widgets w) : HudPanelPart(w.Panel), _ctx(ctx), _w(w) {}

    const HudScreenContext& _ctx;
    Widgets _w;
    FadeSequence _fade;
    std::function<void()> _onDone;
};

// The gameplay HUD: chapter label, yin-yang badge, seal pips, step counter, the four circle buttons, the hint
// pill with its nudge bubble, and toasts; with the pulses that animate them.
class GameplayHud : public HudPanelPart {
public:
    GameplayHud(const HudScreenContext& ctx, HudRouter& router);
    // The chapter's label, state badge, seals, steps and hint pill (the panel is shown by the controller).
    void Refresh(const HudChapter& chapter, Core::PuzzleState state, int moves);
    void ShowHintNudgeBubble(const std::string& message, bool pulseHighlight);
    void HideHintNudgeBubble();
    // Shows the toast now, or after the ones before it when one is showing (a toast others wait for holds
    // a second instead of its full time). A few wait at most: in a burst the newest takes the place of the
    // last waiting.
    void ShowToast(const std::string& message);
    // Stops the running toast and drops the waiting ones.
    void StopToast();
    // The play is over (a clear): the words left hold briefly while others wait, and the newest of several
    // waiting (a prompt for a step no longer needed) is dropped.
    void HurryToast();
    float ToastAlpha() const { return _w.ToastBox.Group ? _w.ToastBox.Group->Alpha : 0.0f; }
    const std::string& ToastText() const { return _w.ToastText.Text->Content; }
    // Counts the toasts that have started showing, so a repeated message still counts as a new one.
    int ToastSerial() const { return _toastSerial; }
    // Words still to be read: some wait, or the one showing has not yet held half a second.
    bool HasToastWordsLeft() const;
    static constexpr std::size_t ToastQueueCap = 3;
    // Toasts, pulses and the hint pill's breathing, on real time.
    void Update(float unscaledDt);
    void ApplyTheme(const UiThemeTokens& t) const;
    UiNode& AudioIcon() const { return _w.AudioButton.Icon; }

private:
    struct Widgets {
        UiNode& Panel;
        UiNode& TopScrim;
        UiNode& ChapterLabel;
        UiNode& TaijiBadge;
        UiNode& TaijiBackground;
        UiNode& TaijiRing;
        UiNode& TaijiIcon;
        UiNode& SealPipRow;
        UiNode& StepPill; // its own image is the pill's glass
        UiNode& StepPillRing;
        UiNode& StepGlyph;
        UiNode& Moves;
        CircleButtonParts AudioButton;
        CircleButtonParts MenuButton;
        CircleButtonParts ResetButton;
        CircleButtonParts GuideButton;
        UiNode& HintPill;
        UiNode& HintAura;
        UiNode& HintRing;
        UiNode& HintIcon;
        UiNode& HintLabel;
        UiNode& NudgeBubble;
        UiNode& BubbleText;
        UiNode& ToastBox;
        UiNode& ToastBackground;
        UiNode& ToastRing;
        UiNode& ToastText;
    };
    struct Pulse {
        std::weak_ptr<UiNode> Target;
        float Peak = 1.0f;
        float Duration = 0.0f;
        float T = 0.0f;
    };
    static Widgets Build(const HudScreenContext& ctx, HudRouter& router);
    GameplayHud(const HudScreenContext& ctx, Widgets w) : HudPanelPart(w.Panel), _ctx(ctx), _w(w) {}

    void SyncSealPips(int requiredCount, int litCount);
    void SizeStepPill();
    void PulseTransform(UiNode& target, float peakScale, float duration);
    void UpdateToast(float dt);
    void StartToast(const std::string& message);
    void UpdatePulses(float dt);
    void UpdateHintPulse(float dt);

    const HudScreenContext& _ctx;
    Widgets _w;
    std::vector<std::reference_wrapper<UiNode>> _sealPips; // grows only; pips are hidden, never destroyed
    FadeSequence _toast;
    std::deque<std::string> _toastQueue;
    int _toastSerial = 0;
    bool _toastHurried = false; // after a clear: shorter holds while others wait
    bool _lastYinState = false;
    int _lastLitSealCount = -1;
    bool _nudgePulseActive = false;
    float _hintPulseTime = 0.0f;
    bool _currentIsTutorial = false;
    std::vector<Pulse> _pulses;
};

// The chapter drawer: every chapter as a card in its own colours, with current and cleared marks and the best
// or optimal step count; a tap on a card starts that chapter with its poem intro.
class ChapterDrawer : public HudPanelPart {
public:
    ChapterDrawer(const HudScreenContext& ctx, HudRouter& router);
    // Rebuilds the cards from the model, `currentIndex` marked current, and raises the drawer above every
    // screen; from play it also offers the way back to the title.
    void Open(int currentIndex, bool fromPlay);
    void ApplyTheme(const UiThemeTokens& t) const;

private:
    struct Widgets {
        UiNode& Panel; // the scrim
        UiNode& Card;
        UiNode& CardRing;
        UiNode& Title;
        CircleButtonParts Close;
        UiNode& RowsRoot; // cards are rebuilt on every opening
        PillButtonParts BackToTitle;
    };
    static Widgets Build(const HudScreenContext& ctx, HudRouter& router);
    ChapterDrawer(const HudScreenContext& ctx, HudRouter& router, Widgets w)
        : HudPanelPart(w.Panel), _ctx(ctx), _router(router), _w(w) {}
    void BuildChapterCard(const HudChapter& chapter, int position, bool current);

    const HudScreenContext& _ctx;
    HudRouter& _router;
    Widgets _w;
};

// The victory panel: the chapter's emblem and title, steps against the optimum, the rank line, and buttons
// to replay, to go on, and (far from the optimum) to retry with a video-granted head start.
class VictoryPanel : public HudPanelPart {
public:
    VictoryPanel(const HudScreenContext& ctx, HudRouter& router);
    void Fill(const HudChapter& chapter, int moves, int optimalSteps);
    // The clear's moment: the bloom alone for RevealHold, then the panel fades in (at once in a still).
    void Reveal();
    // Hides the panel and forgets a reveal still to come.
    void Hide();
    // True while the bloom holds before the panel.
    bool IsRevealPending() const { return _holdLeft > 0.0f; }
    // Advances the hold and the fade on real time; true on the frame the panel has fully faded in.
    // While `wordsWaiting` the hold lasts up to RevealHoldMore longer, so the play's last word is read.
    bool Update(float unscaledDt, bool wordsWaiting);
    static constexpr float RevealHold = 1.2f;
    static constexpr float RevealHoldMore = 1.0f;
    static constexpr float RevealFade = 0.45f;
    void ApplyTheme(const UiThemeTokens& t) const;

    // "看激励视频 · 携 N 步指引再战冲榜" with the configured step count.
    static std::string RetryForRankLabel(int steps);
    // The rank line of a clear.
    static std::string RankLine(bool isTutorial, int moves, int optimalSteps);

private:
    struct Widgets {
        UiNode& Panel; // the scrim
        UiNode& Card;
        UiNode& CardRing;
        UiNode& Halo;
        UiNode& EmblemDisc;
        UiNode& EmblemRing;
        UiNode& EmblemIcon;
        UiNode& Title;
        UiNode& Poem;
        UiNode& StepsValue;
        UiNode& OptimalValue;
        UiNode& RankPill;
        UiNode& RankText;
        PillButtonParts Retry;
        CircleButtonParts Replay;
        PillButtonParts Next;
    };
    static Widgets Build(const HudScreenContext& ctx, HudRouter& router);
    VictoryPanel(const HudScreenContext& ctx, Widgets w) : HudPanelPart(w.Panel), _ctx(ctx), _w(w) {}
    void Appear();

    const HudScreenContext& _ctx;
    Widgets _w;
    float _holdLeft = 0.0f;
    float _holdMoreLeft = 0.0f;
    float _fadeT = -1.0f; // below 0: no fade running
};

// The persistent widgets of the modals and the tokens they are painted with, so the modals follow the
// chapter's colours.
class ModalTints {
public:
    // Paints `node` now with `theme` and again on every Paint.
    void Add(UiNode& node, Color UiThemeTokens::*token, const UiThemeTokens& theme, float alpha = -1.0f);
    // Stops following the chapter for `node` (it keeps the colour it has).
    void Remove(const UiNode& node);
    void Paint(const UiThemeTokens& theme) const;

private:
    struct Tint {
        std::reference_wrapper<UiNode> Node;
        Color UiThemeTokens::*Token = nullptr;
        float Alpha = -1.0f; // below 0: the token's own alpha
    };
    static void Paint(const UiThemeTokens& theme, const Tint& tint);
    std::vector<Tint> _tints;
};

// A modal's frame: the full-screen scrim that catches every click and its centred card with a ring, and
// (when named) a close button in the card's top-right corner.
struct ModalShellDesc {
    std::string PanelName;
    float ScrimAlpha = 0.8f;
    std::string CardName;
    glm::vec2 CardSize{800.0f, 600.0f};
    Color UiThemeTokens::*RingToken = &UiThemeTokens::PrimaryAccent;
    float RingAlpha = -1.0f; // below 0: the token's own alpha
    std::string CloseName;   // empty: no close button
    float CloseInset = 0.0f;
    float CloseDiameter = 0.0f;
    float CloseIcon = 0.0f;
};

struct ModalShell {
    UiNode& Panel;
    UiNode& Card;
};

ModalShell BuildModalShell(const HudScreenContext& ctx, ModalTints& tints, const ModalShellDesc& desc);

// The hint modal: the live optimal-step count, what one video grants, and the rewarded request.
class HintModal : public HudPanelPart {
public:
    HintModal(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints);
    // Empty texts take the standard title and lead.
    void Open(const std::string& customTitle, const std::string& customLead);

private:
    struct Widgets {
        UiNode& Panel;
        UiNode& Title;
        UiNode& Metric;
        UiNode& Body;
        PillButtonParts Watch;
    };
    static Widgets Build(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints);
    HintModal(const HudScreenContext& ctx, HudRouter& router, Widgets w)
        : HudPanelPart(w.Panel), _ctx(ctx), _router(router), _w(w) {}

    const HudScreenContext& _ctx;
    HudRouter& _router;
    Widgets _w;
};

// The video preview overlay that stands in for a video the ad network cannot show: a real-time countdown that
// completes the session with its reward, or cancels it when the player gives up.
class AdPreviewModal : public HudPanelPart {
public:
    AdPreviewModal(const HudScreenContext& ctx, ModalTints& tints);
    // A new session answers the one it replaces (as cancelled) first, so every requester hears exactly once.
    // `liveAds`: it stands in for a video of a live ad network (else it is the wait for a free hint).
    void Begin(std::shared_ptr<Services::RewardedAdSession> session, bool liveAds);
    void Update(float unscaledDt);
    // Giving up: the session is cancelled and the overlay closes.
    void Cancel();

private:
    struct Widgets {
        UiNode& Panel;
        UiNode& Countdown;
        UiNode& Fill;
        UiNode& Tag;
        UiNode& Notice;
        UiNode& CancelLabel;
    };
    static Widgets Build(const HudScreenContext& ctx, ModalTints& tints, AdPreviewModal& self);
    explicit AdPreviewModal(Widgets w) : HudPanelPart(w.Panel), _w(w) {}

    Widgets _w;
    std::string Countdown(int seconds) const;

    std::shared_ptr<Services::RewardedAdSession> _session; // the one being previewed, or none
    float _elapsed = 0.0f;
    bool _liveAds = false;
};

// The record boards: mastery score and fewest steps, the player's summary, the first five rows, the status.
class LeaderboardModal : public HudPanelPart {
public:
    LeaderboardModal(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints);
    void Open();
    bool ShowsStepsBoard() const { return _showStepsBoard; }
    // The selected tab shows in its fill.
    void ApplyTabs(const UiThemeTokens& t) const;

private:
    struct Widgets {
        UiNode& Panel;
        PillButtonParts TabScore;
        PillButtonParts TabSteps;
        UiNode& SelfRank;
        UiNode& SelfScore;
        UiNode& RowsRoot; // rows are rebuilt on every answer
        UiNode& Status;
        PillButtonParts OpenNative;
    };
    static Widgets Build(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints,
                         LeaderboardModal& self);
    LeaderboardModal(const HudScreenContext& ctx, HudRouter& router, Widgets w)
        : HudPanelPart(w.Panel), _ctx(ctx), _router(router), _w(w) {}
    void ShowBoard(bool stepsBoard);
    void Refresh();
    void RebuildRows(const Services::LeaderboardViewModel& vm);

    const HudScreenContext& _ctx;
    HudRouter& _router;
    Widgets _w;
    bool _showStepsBoard = false;
};

// The backup screen: play mode, cleared chapters, the last save status, an immediate backup.
class CloudSaveModal : public HudPanelPart {
public:
    CloudSaveModal(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints);
    void Open();

private:
    struct Widgets {
        UiNode& Panel;
        UiNode& User;
        UiNode& Progress;
        UiNode& Status;
        PillButtonParts Sync;
    };
    static Widgets Build(const HudScreenContext& ctx, ModalTints& tints, CloudSaveModal& self);
    CloudSaveModal(const HudScreenContext& ctx, HudRouter& router, Widgets w)
        : HudPanelPart(w.Panel), _ctx(ctx), _router(router), _w(w) {}
    void RefreshText(const std::string& statusMessage);
    void StartBackup();

    const HudScreenContext& _ctx;
    HudRouter& _router;
    Widgets _w;
};

// The codex: the rules and the artefacts of the game on fixed cards, and the current chapter (its poem and
// architecture, a spoiler-free count of seals and mechanisms, the challenge rules), never a solution; during
// play it also leads to the hint modal.
class CodexModal : public HudPanelPart {
public:
    CodexModal(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints);
    // The tab as asked (0 play, 1 artefacts, 2 chapter); outside play the chapter tab is not where it opens.
    void Open(int tab, bool inPlay, bool offerHint);
    int Tab() const { return _tab; }
    void ApplyTabs(const UiThemeTokens& t) const;

private:
    struct Widgets {
        UiNode& Panel;
        std::vector<PillButtonParts> Tabs;
        UiNode& RowsRoot; // cards are rebuilt on every opening and tab change
        PillButtonParts ToHint;
    };
    static Widgets Build(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints, CodexModal& self);
    CodexModal(const HudScreenContext& ctx, Widgets w) : HudPanelPart(w.Panel), _ctx(ctx), _w(std::move(w)) {}
    void SelectTab(int tab);
    void Rebuild();
    void AddCard(TangUiIconKind iconKind, const std::string& title, const std::string& body);

    const HudScreenContext& _ctx;
    Widgets _w;
    int _tab = 0;
};

// The chapter emblem icon by chapter index.
TangUiIconKind ChapterEmblem(int index);
// A chapter's colours (the default ones without a chapter or a palette).
UiThemeTokens ThemeForChapter(const HudChapter* chapter);

} // namespace Qiluan::UI

// The gameplay HUD: chapter label, yin-yang badge, seal pips, step counter, the four circle buttons, the hint
// pill with its nudge bubble, and toasts; with the pulses that animate them.
#include "ui/HudScreens.h"
#include "ui/TangUiText.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

namespace {
constexpr float ToastFadeIn = 0.16f;
constexpr float ToastHold = 1.85f;
constexpr float ToastFadeOut = 0.45f;
// Room between the seal diamonds and the ends of their glass.
constexpr float SealPipsPadding = 10.0f;
// Room between the chapter's name and the ends of its glass.
constexpr float ChapterGlassPadding = 16.0f;
// While others wait a toast holds this long, so a burst of words never keeps the newest from the player.
constexpr float ToastHoldWhileOthersWait = 1.0f;
// After a clear the words left have until the victory panel.
constexpr float ToastHoldWhenHurried = 0.5f;

Image Passive(Engine::UI::SpritePtr sprite, Color color, ImageType type = ImageType::Simple) {
    return Image{std::move(sprite), color, type, Engine::UI::AspectMode::Stretch, false};
}
} // namespace

GameplayHud::GameplayHud(const HudScreenContext& ctx, HudRouter& router)
    : GameplayHud(ctx, Build(ctx, router)) {}

GameplayHud::Widgets GameplayHud::Build(const HudScreenContext& ctx, HudRouter& router) {
    TangUiKit& kit = ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = ctx.Theme;
    UiNode& panel = kit.CreateFullRect("HudPanel", ctx.Root);
    UiNode& topScrim =
        kit.CreateGradientEdge("HudTopScrim", panel, true, 0.15f, WithAlpha(t.ScrimTint, 0.48f));
    UiNode& safe = kit.CreateSafeRoot("HudSafe", panel);

    // Glass behind the chapter's name, sized to it in Refresh: the moon and the lanterns pass behind it.
    UiNode& chapterGlass = safe.AddChild("HudChapterGlass");
    chapterGlass.Rect.AnchorAt({0.0f, 1.0f}, {240.0f, 52.0f}, {44.0f - ChapterGlassPadding, -30.0f});
    chapterGlass.Rect.Pivot = {0.0f, 1.0f};
    chapterGlass.Image =
        Passive(sprites.GetRoundedRect(64, 22, 0, false), WithAlpha(t.GlassFill, 0.72f), ImageType::Sliced);
    UiNode& chapterLabel =
        kit.CreateCornerText("HudChapter", safe, Texts::HudChapterPlaceholder, 32, t.PrimaryAccent,
                             TextAnchor::MiddleLeft, {0.0f, 1.0f}, {480.0f, 44.0f}, {44.0f, -34.0f});
    TangUiKit::AddInkShadow(chapterLabel, 2.5f, 0.78f);

    UiNode& strip = safe.AddChild("StatusStrip");
    strip.Rect.AnchorAt({0.0f, 1.0f}, {520.0f, 46.0f}, {44.0f, -92.0f});
    strip.Rect.Pivot = {0.0f, 1.0f};
    strip.Layout =
        Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Horizontal, 16.0f, {}, TextAnchor::MiddleLeft, true};

    UiNode& badge = strip.AddChild("TaijiBadge");
    badge.Rect.SizeDelta = {44.0f, 44.0f};
    UiNode& taijiBackground =
        kit.CreateOverlaySprite("Background", badge, sprites.GetCircle(96, 0), t.GlassFill);
    UiNode& taijiRing = kit.CreateOverlaySprite("Ring", badge, sprites.GetCircle(96, 3.5f), t.Hairline);
    UiNode& taijiIcon = kit.CreateCenteredIcon("Icon", badge, TangUiIconKind::Taiji, 28.0f, t.PrimaryAccent);

    UiNode& pips = strip.AddChild("SealPips");
    pips.Rect.SizeDelta = {70.0f, 44.0f};
    // The diamonds are thin outlines: on a bright sky (chapter 5's moon) they need glass of their own.
    pips.Image =
        Passive(sprites.GetRoundedRect(64, 16, 0, false), WithAlpha(t.GlassFill, 0.9f), ImageType::Sliced);
    pips.Layout = Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Horizontal,
                                          10.0f,
                                          {SealPipsPadding, SealPipsPadding, 0.0f, 0.0f},
                                          TextAnchor::MiddleLeft,
                                          true};

    UiNode& step = strip.AddChild("StepPill");
    step.Rect.SizeDelta = {92.0f, 40.0f};
    step.Image = Passive(sprites.GetRoundedRect(64, 16, 0, false), t.GlassFill, ImageType::Sliced);
    // Width follows the count (SizeStepPill); the ring is stretched over the pill.
    UiNode& stepRing =
        kit.CreateSlicedOverlay("Ring", step, sprites.GetRoundedRect(64, 16, 2, true), t.Hairline);
    UiNode& glyph = step.AddChild("StepGlyph");
    glyph.Rect.AnchorAt({0.0f, 0.5f}, {16.0f, 16.0f}, {14.0f + 8.0f, 0.0f});
    glyph.Image = Passive(sprites.GetIcon(TangUiIconKind::StepDiamond, 64), t.PrimaryAccent);
    UiNode& moves = step.AddChild("HudMoves");
    moves.Rect.AnchorAt({0.0f, 0.5f}, {20.0f, 40.0f}, {14.0f + 16.0f + 8.0f, 0.0f});
    moves.Rect.Pivot = {0.0f, 0.5f};
    moves.Text = Engine::UI::Text{"0",
                                  kit.Font(),
                                  26,
                                  t.TextPrimary,
                                  TextAnchor::MiddleLeft,
                                  Engine::UI::HorizontalOverflow::Overflow,
                                  Engine::UI::VerticalOverflow::Overflow,
                                  1.0f,
                                  false};

    const CircleButtonParts audio = kit.CreateCircleIconButton(
        "AudioBtn", safe, TangUiIconKind::SoundOn, {1.0f, 1.0f}, {-76.0f, -72.0f}, 72.0f, 32.0f, t.GlassFill,
        t.Hairline, t.TextPrimary, [&router] { router.ToggleMute(); });
    const CircleButtonParts menu = kit.CreateCircleIconButton(
        "MenuBtn", safe, TangUiIconKind::Chapters, {1.0f, 1.0f}, {-164.0f, -72.0f}, 72.0f, 30.0f, t.GlassFill,
        t.Hairline, t.TextPrimary, [&router] { router.OpenChapterDrawer(); });
    HudActions& actions = ctx.Actions;
    const CircleButtonParts reset =
        kit.CreateCircleIconButton("ResetBtn", safe, TangUiIconKind::Reset, {1.0f, 1.0f}, {-252.0f, -72.0f},
                                   72.0f, 32.0f, t.GlassFill, t.Hairline, t.TextPrimary, [&actions] {
                                       if (actions.ResetCurrentLevel) {
                                           actions.ResetCurrentLevel();
                                       }
                                   });
    const CircleButtonParts guide = kit.CreateCircleIconButton(
        "GuideBtn", safe, TangUiIconKind::CodexScroll, {1.0f, 1.0f}, {-340.0f, -72.0f}, 72.0f, 34.0f,
        t.GlassFill, t.Hairline, t.PrimaryAccent, [&router] { router.OpenCodexModal(2); });

    kit.AddIconCaption(guide.Root, Texts::CaptionCodex, PlayCaptionGroup);
    kit.AddIconCaption(reset.Root, Texts::CaptionRestart, PlayCaptionGroup);
    kit.AddIconCaption(menu.Root, Texts::CaptionChapters, PlayCaptionGroup);
    kit.AddIconCaption(audio.Root, Texts::CaptionSound, PlayCaptionGroup);

    // The prominent hint pill and its nudge bubble, at the bottom-right corner.
    UiNode& hint = safe.AddChild("HintBtn");
    hint.Rect.AnchorAt({1.0f, 0.0f}, {276.0f, 76.0f}, {-36.0f, 184.0f});
    hint.Rect.Pivot = {1.0f, 0.0f};
    UiNode& hintBackground = kit.CreateSlicedOverlay(
        "Background", hint, sprites.GetRoundedRect(128, 36, 0, false), {0.14f, 0.1f, 0.2f, 0.9f});
    hintBackground.Image->RaycastTarget = true;
    hintBackground.Shadow = Engine::UI::Shadow{{0.0f, 0.0f, 0.0f, 0.45f}, {0.0f, -5.0f}};
    UiNode& aura = kit.CreateGlowRect("HintAura", hint, {0.5f, 0.5f}, {344.0f, 134.0f},
                                      WithAlpha(t.PrimaryAccent, 0.24f));
    UiNode& hintRing = kit.CreateSlicedOverlay("Ring", hint, sprites.GetRoundedRect(128, 36, 2.6f, true),
                                               WithAlpha(t.PrimaryAccent, 0.82f));
    UiNode& hintIcon = kit.CreateIconRect("HintIcon", hint, TangUiIconKind::HintLantern, {0.14f, 0.5f},
                                          {34.0f, 34.0f}, t.PrimaryAccent);
    UiNode& hintLabel = kit.CreateTextRect("HintLabel", hint, Texts::HintPillLabel, 26, t.PrimaryAccent,
                                           TextAnchor::MiddleCenter, {0.51f, 0.5f}, {182.0f, 44.0f});
    hintLabel.Text->HorizontalOverflow = Engine::UI::HorizontalOverflow::Overflow;
    TangUiKit::AddInkShadow(hintLabel, 1.5f, 0.55f);
    kit.CreateIconRect("AdPlayGlyph", hint, TangUiIconKind::VideoPlay, {0.88f, 0.5f}, {28.0f, 28.0f},
                       WithAlpha(t.ActiveGlow, 0.92f));
    kit.MakeButton(hint, hintBackground, [&router] { router.OpenHintAdModal({}, {}); });
    kit.AddButtonFx(hint);

    UiNode& bubble = safe.AddChild("HintNudgeBubble");
    bubble.Rect.AnchorAt({1.0f, 0.0f}, {448.0f, 56.0f}, {-36.0f, 274.0f});
    bubble.Rect.Pivot = {1.0f, 0.0f};
    UiNode& bubbleBackground = kit.CreateSlicedOverlay(
        "Background", bubble, sprites.GetRoundedRect(96, 24, 0, false), {0.12f, 0.09f, 0.19f, 0.92f});
    bubbleBackground.Image->RaycastTarget = true;
    kit.CreateSlicedOverlay("Ring", bubble, sprites.GetRoundedRect(96, 24, 2, true),
                            WithAlpha(t.PrimaryAccent, 0.72f));
    UiNode& bubbleText =
        kit.CreateText("BubbleText", bubble, Texts::HintNudgeDefault(ctx.Model.RetryForRankHintSteps), 22,
                       t.PrimaryAccent, TextAnchor::MiddleCenter);
    kit.MakeButton(bubble, bubbleBackground, [&router] { router.OpenHintAdModal({}, {}); });
    bubble.SetActive(false);

    UiNode& toast = safe.AddChild("ToastBox");
    toast.Rect.AnchorAt({0.5f, 0.068f}, {680.0f, 64.0f});
    toast.Group = Engine::UI::CanvasGroup{0.0f, true, false};
    UiNode& toastBackground = kit.CreateSlicedOverlay(
        "Background", toast, sprites.GetRoundedRect(96, 28, 0, false), WithAlpha(t.ModalSurface, 0.86f));
    UiNode& toastRing =
        kit.CreateSlicedOverlay("Ring", toast, sprites.GetRoundedRect(96, 28, 2, true), t.Hairline);
    UiNode& toastText = kit.CreateText("ToastText", toast, "", 26, t.PrimaryAccent, TextAnchor::MiddleCenter);

    panel.SetActive(false);
    return Widgets{panel,     topScrim,  chapterLabel, badge,    taijiBackground,
                   taijiRing, taijiIcon, pips,         step,     stepRing,
                   glyph,     moves,     audio,        menu,     reset,
                   guide,     hint,      aura,         hintRing, hintIcon,
                   hintLabel, bubble,    bubbleText,   toast,    toastBackground,
                   toastRing, toastText};
}

void GameplayHud::Refresh(const HudChapter& chapter, Core::PuzzleState state, int moves) {
    const UiThemeTokens& t = _ctx.Theme;
    _currentIsTutorial = chapter.IsTutorial;

    _w.ChapterLabel.Text->Content =
        ShortChapterNumeral(chapter.Index) + Texts::ChapterLabelSeparator + chapter.Title;
    if (UiNode* glass = _w.Panel.FindChild("HudSafe")
                            ? _w.Panel.FindChild("HudSafe")->FindChild("HudChapterGlass")
                            : nullptr) {
        glass->Rect.SizeDelta.x =
            _ctx.Kit.MeasureTextWidth(_w.ChapterLabel.Text->Content, _w.ChapterLabel.Text->FontSize) +
            2.0f * ChapterGlassPadding;
    }

    _w.TaijiBadge.SetActive(chapter.HasToggleSeal);
    if (chapter.HasToggleSeal) {
        const bool yin = state.GetToggle(0);
        const Color c = yin ? t.PrimaryAccent : t.ActiveGlow;
        _w.TaijiIcon.Image->Color = c;
        _w.TaijiRing.Image->Color = WithAlpha(c, yin ? 0.72f : 0.55f);
        _w.TaijiIcon.Rect.LocalRotationDeg = yin ? 180.0f : 0.0f;
        if (_ctx.Running && yin != _lastYinState) {
            PulseTransform(_w.TaijiBadge, 1.18f, 0.22f);
        }
        _lastYinState = yin;
    }

    const int required = std::popcount(static_cast<unsigned>(chapter.RequiredAltarSealMask) & 0xFFu);
    const int lit =
        std::popcount(static_cast<unsigned>(state.AltarSealMask() & chapter.RequiredAltarSealMask) & 0xFFu);
    SyncSealPips(required, lit);
    if (_ctx.Running && _lastLitSealCount >= 0 && _lastLitSealCount < lit &&
        static_cast<int>(_sealPips.size()) >= lit) {
        PulseTransform(_sealPips[static_cast<std::size_t>(lit - 1)], 1.32f, 0.26f);
    }
    _lastLitSealCount = lit;

    _w.Moves.Text->Content = std::to_string(moves);
    SizeStepPill();

    _w.HintPill.SetActive(!chapter.IsTutorial);
    if (chapter.IsTutorial) {
        _w.NudgeBubble.SetActive(false);
    } else {
        const int r = _ctx.Model.AdHintStepsRemaining;
        const Color c = r <= 0 ? t.PrimaryAccent : t.ActiveGlow;
        _w.HintLabel.Text->Content = r <= 0 ? std::string(Texts::HintPillLabel) : Texts::HintPillStepsLeft(r);
        _w.HintLabel.Text->Color = c;
        _w.HintIcon.Image->Color = c;
        _w.HintRing.Image->Color = WithAlpha(c, r <= 0 ? 0.82f : 0.92f);
        _w.HintAura.Image->Color = WithAlpha(c, _nudgePulseActive ? 0.48f : 0.22f);
    }
}

void GameplayHud::SizeStepPill() {
    // Padding 14 left and 16 right, the 16 px glyph, 8 between: the pill hugs its count.
    float textWidth = _ctx.Kit.MeasureTextWidth(_w.Moves.Text->Content, 26);
    textWidth = std::ceil(textWidth);
    _w.Moves.Rect.SizeDelta.x = textWidth;
    _w.StepPill.Rect.SizeDelta.x = 14.0f + 16.0f + 8.0f + textWidth + 16.0f;
}

void GameplayHud::SyncSealPips(int requiredCount, int litCount) {
    UiNode& row = _w.SealPipRow;
    row.SetActive(requiredCount > 0);
    row.Rect.SizeDelta = {30.0f * static_cast<float>(requiredCount) +
                              10.0f * static_cast<float>(std::max(requiredCount - 1, 0)) +
                              2.0f * SealPipsPadding,
                          44.0f};
    while (static_cast<int>(_sealPips.size()) < requiredCount) {
        UiNode& pip = row.AddChild("SealPip_" + std::to_string(_sealPips.size()));
        pip.Rect.SizeDelta = {30.0f, 30.0f};
        pip.Image = Passive(nullptr, {1, 1, 1, 1});
        _sealPips.emplace_back(pip);
    }
    const UiThemeTokens& t = _ctx.Theme;
    for (std::size_t i = 0; i < _sealPips.size(); ++i) {
        UiNode& pip = _sealPips[i];
        const int k = static_cast<int>(i);
        pip.SetActive(k < requiredCount);
        const bool lit = k < litCount;
        pip.Image->Sprite =
            _ctx.Kit.Sprites().GetIcon(lit ? TangUiIconKind::SealLit : TangUiIconKind::SealEmpty, 64);
        pip.Image->Color = lit ? t.PrimaryAccent : WithAlpha(t.TextPrimary, 0.5f);
    }
}

void GameplayHud::ShowHintNudgeBubble(const std::string& message, bool pulseHighlight) {
    _nudgePulseActive = pulseHighlight;
    const HudChapter* current = _ctx.Model.Current();
    const bool tutorial = _currentIsTutorial || (current != nullptr && current->IsTutorial);
    if (!tutorial) {
        _w.BubbleText.Text->Content = message;
        _w.NudgeBubble.SetActive(true);
    }
}

void GameplayHud::HideHintNudgeBubble() {
    _nudgePulseActive = false;
    _w.NudgeBubble.SetActive(false);
    _w.HintPill.Rect.LocalScale = {1.0f, 1.0f};
}

void GameplayHud::ShowToast(const std::string& message) {
    // A still shows the latest word; a toast that is not running yet has nothing to wait for.
    if (!_ctx.Running || !_toast.Running) {
        StartToast(message);
        return;
    }
    // The same word again while it shows or waits adds nothing.
    if (message == ToastText() ||
        std::find(_toastQueue.begin(), _toastQueue.end(), message) != _toastQueue.end()) {
        return;
    }
    // A full queue keeps its first words (a notice, the last seal) and takes the newest in place of the
    // one before it, which the newest has made stale.
    if (_toastQueue.size() >= ToastQueueCap) {
        _toastQueue.back() = message;
    } else {
        _toastQueue.push_back(message);
    }
}

void GameplayHud::StartToast(const std::string& message) {
    _w.ToastText.Text->Content = message;
    _toast = FadeSequence{true, 0, 0.0f};
    _w.ToastBox.Group->Alpha = _ctx.Running ? 0.0f : 1.0f;
    ++_toastSerial;
}

bool GameplayHud::HasToastWordsLeft() const {
    return !_toastQueue.empty() ||
           (_toast.Running && (_toast.Phase == 0 || (_toast.Phase == 1 && _toast.T < 0.5f)));
}

void GameplayHud::HurryToast() {
    _toastHurried = true;
    // The newest of several waiting words prompts a step the clear has made needless.
    if (_toastQueue.size() >= 2) {
        _toastQueue.pop_back();
    }
}

void GameplayHud::StopToast() {
    _toast = FadeSequence{};
    _toastQueue.clear();
    _toastHurried = false;
    _w.ToastBox.Group->Alpha = 0.0f;
}

void GameplayHud::Update(float unscaledDt) {
    UpdateHintPulse(unscaledDt);
    UpdatePulses(unscaledDt);
    UpdateToast(unscaledDt);
}

void GameplayHud::UpdateToast(float dt) {
    if (!_toast.Running || !_ctx.Running) {
        return;
    }
    if (_toast.Phase == 1 && !_toastQueue.empty() &&
        _toast.T >= (_toastHurried ? ToastHoldWhenHurried : ToastHoldWhileOthersWait)) {
        _toast = FadeSequence{true, 2, 0.0f};
    }
    if (AdvanceFade(_toast, _w.ToastBox.Group->Alpha, dt, {ToastFadeIn, ToastHold, ToastFadeOut}) &&
        !_toastQueue.empty()) {
        const std::string next = std::move(_toastQueue.front());
        _toastQueue.pop_front();
        StartToast(next);
    }
}

void GameplayHud::PulseTransform(UiNode& target, float peakScale, float duration) {
    std::erase_if(_pulses, [&target](const Pulse& p) { return p.Target.lock().get() == &target; });
    _pulses.push_back(Pulse{target.weak_from_this(), peakScale, duration, 0.0f});
}

void GameplayHud::UpdatePulses(float dt) {
    for (Pulse& p : _pulses) {
        auto node = p.Target.lock();
        if (!node) {
            p.T = p.Duration;
            continue;
        }
        p.T += dt;
        const float half = p.Duration * 0.5f;
        float s = 1.0f;
        if (p.T < half) {
            s = 1.0f + (p.Peak - 1.0f) * std::clamp(p.T / half, 0.0f, 1.0f);
        } else if (p.T < p.Duration) {
            s = p.Peak + (1.0f - p.Peak) * std::clamp((p.T - half) / half, 0.0f, 1.0f);
        }
        node->Rect.LocalScale = {s, s};
    }
    std::erase_if(_pulses, [](const Pulse& p) { return p.T >= p.Duration; });
}

void GameplayHud::UpdateHintPulse(float dt) {
    if (!_w.HintPill.ActiveSelf() || !_ctx.Running) {
        return;
    }
    _hintPulseTime += dt;
    const float w = _nudgePulseActive ? 4.4f : 1.9f;
    const float s = std::clamp(0.5f + 0.5f * std::sin(_hintPulseTime * w), 0.0f, 1.0f);
    Color& aura = _w.HintAura.Image->Color;
    aura.a = _nudgePulseActive ? 0.28f + 0.4f * s : 0.12f + 0.16f * s;
    // While the bubble urges, the pulse owns the pill's scale; at rest the hover and press scaling has it
    // (writing 1 every frame would cancel the hover effect).
    if (_nudgePulseActive) {
        const float scale = 1.0f + 0.045f * s;
        _w.HintPill.Rect.LocalScale = {scale, scale};
    }
}

void GameplayHud::ApplyTheme(const UiThemeTokens& t) const {
    const Color accent = t.PrimaryAccent;
    for (UiNode* n : {&_w.ChapterLabel, &_w.StepGlyph, &_w.ToastText}) {
        TintNode(*n, accent);
    }
    TintNode(_w.TopScrim, WithAlpha(t.ScrimTint, 0.48f));
    for (UiNode* n : {&_w.TaijiBackground, &_w.StepPill, &_w.ResetButton.Background,
                      &_w.GuideButton.Background, &_w.MenuButton.Background, &_w.AudioButton.Background}) {
        TintNode(*n, t.GlassFill);
    }
    for (UiNode* n : {&_w.TaijiRing, &_w.StepPillRing, &_w.ResetButton.Ring, &_w.GuideButton.Ring,
                      &_w.MenuButton.Ring, &_w.AudioButton.Ring, &_w.ToastRing}) {
        TintNode(*n, t.Hairline);
    }
    TintNode(_w.ToastBackground, WithAlpha(t.ModalSurface, 0.86f));
}

} // namespace Qiluan::UI

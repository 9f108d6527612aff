// The gameplay HUD: chapter label, yin-yang badge, seal pips, step counter, the four circle buttons, the hint
// pill with its nudge bubble, and toasts; with the pulses that animate them.
#include "ui/TangHudController.h"

#include "ui/TangUiSpriteFactory.h"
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

Image Passive(Engine::UI::SpritePtr sprite, Color color, ImageType type = ImageType::Simple) {
    return Image{std::move(sprite), color, type, Engine::UI::AspectMode::Stretch, false};
}
} // namespace

void TangHudController::BuildHudPanel() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    UiNode& panel = kit.CreateFullRect("HudPanel", _canvas->Root());
    _hudPanel = &panel;
    _hudTopScrim = &kit.CreateGradientEdge("HudTopScrim", panel, true, 0.15f, WithAlpha(t.ScrimTint, 0.48f));
    UiNode& safe = kit.CreateSafeRoot("HudSafe", panel);

    _hudChapter =
        &kit.CreateCornerText("HudChapter", safe, Texts::HudChapterPlaceholder, 32, t.PrimaryAccent,
                              TextAnchor::MiddleLeft, {0.0f, 1.0f}, {480.0f, 44.0f}, {44.0f, -34.0f});
    TangUiKit::AddInkShadow(*_hudChapter, 2.5f, 0.78f);

    UiNode& strip = safe.AddChild("StatusStrip");
    strip.Rect.AnchorAt({0.0f, 1.0f}, {520.0f, 46.0f}, {44.0f, -92.0f});
    strip.Rect.Pivot = {0.0f, 1.0f};
    strip.Layout =
        Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Horizontal, 16.0f, {}, TextAnchor::MiddleLeft, true};

    UiNode& badge = strip.AddChild("TaijiBadge");
    badge.Rect.SizeDelta = {44.0f, 44.0f};
    _taijiBadge = &badge;
    _taijiBg = &kit.CreateOverlaySprite("Background", badge, _sprites.GetCircle(96, 0), t.GlassFill);
    _taijiRing = &kit.CreateOverlaySprite("Ring", badge, _sprites.GetCircle(96, 3.5f), t.Hairline);
    _taijiIcon = &kit.CreateCenteredIcon("Icon", badge, TangUiIconKind::Taiji, 28.0f, t.PrimaryAccent);

    UiNode& pips = strip.AddChild("SealPips");
    pips.Rect.SizeDelta = {70.0f, 44.0f};
    pips.Layout =
        Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Horizontal, 10.0f, {}, TextAnchor::MiddleLeft, true};
    _sealPipRow = &pips;

    UiNode& step = strip.AddChild("StepPill");
    step.Rect.SizeDelta = {92.0f, 40.0f};
    _stepPill = &step;
    step.Image = Passive(_sprites.GetRoundedRect(64, 16, 0, false), t.GlassFill, ImageType::Sliced);
    _stepPillBg = &step;
    // Width follows the count (SizeStepPill); the ring is stretched over the pill.
    _stepPillRing =
        &kit.CreateSlicedOverlay("Ring", step, _sprites.GetRoundedRect(64, 16, 2, true), t.Hairline);
    UiNode& glyph = step.AddChild("StepGlyph");
    glyph.Rect.AnchorAt({0.0f, 0.5f}, {16.0f, 16.0f}, {14.0f + 8.0f, 0.0f});
    glyph.Image = Passive(_sprites.GetIcon(TangUiIconKind::StepDiamond, 64), t.PrimaryAccent);
    _stepGlyph = &glyph;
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
    _hudMoves = &moves;

    _audioBtn = kit.CreateCircleIconButton("AudioBtn", safe, TangUiIconKind::SoundOn, {1.0f, 1.0f},
                                           {-76.0f, -72.0f}, 72.0f, 32.0f, t.GlassFill, t.Hairline,
                                           t.TextPrimary, [this] { ToggleMuteClicked(); });
    _hudAudioIcon = _audioBtn.Icon;
    _menuBtn = kit.CreateCircleIconButton("MenuBtn", safe, TangUiIconKind::Chapters, {1.0f, 1.0f},
                                          {-164.0f, -72.0f}, 72.0f, 30.0f, t.GlassFill, t.Hairline,
                                          t.TextPrimary, [this] { OpenChapterDrawer(); });
    _resetBtn =
        kit.CreateCircleIconButton("ResetBtn", safe, TangUiIconKind::Reset, {1.0f, 1.0f}, {-252.0f, -72.0f},
                                   72.0f, 32.0f, t.GlassFill, t.Hairline, t.TextPrimary, [this] {
                                       if (_actions.ResetCurrentLevel) {
                                           _actions.ResetCurrentLevel();
                                       }
                                   });
    _guideBtn = kit.CreateCircleIconButton("GuideBtn", safe, TangUiIconKind::CodexScroll, {1.0f, 1.0f},
                                           {-340.0f, -72.0f}, 72.0f, 34.0f, t.GlassFill, t.Hairline,
                                           t.PrimaryAccent, [this] { OpenCodexModal(2); });

    BuildProminentHintPill(safe);

    UiNode& toast = safe.AddChild("ToastBox");
    toast.Rect.AnchorAt({0.5f, 0.068f}, {680.0f, 64.0f});
    toast.Group = Engine::UI::CanvasGroup{0.0f, true, false};
    _toastBox = &toast;
    _toastBg = &kit.CreateSlicedOverlay("Background", toast, _sprites.GetRoundedRect(96, 28, 0, false),
                                        WithAlpha(t.ModalSurface, 0.86f));
    _toastRing =
        &kit.CreateSlicedOverlay("Ring", toast, _sprites.GetRoundedRect(96, 28, 2, true), t.Hairline);
    _toastText = &kit.CreateText("ToastText", toast, "", 26, t.PrimaryAccent, TextAnchor::MiddleCenter);

    panel.SetActive(false);
}

void TangHudController::BuildProminentHintPill(UiNode& safe) {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    UiNode& hint = safe.AddChild("HintBtn");
    hint.Rect.AnchorAt({1.0f, 0.0f}, {276.0f, 76.0f}, {-36.0f, 184.0f});
    hint.Rect.Pivot = {1.0f, 0.0f};
    _hintBtn = &hint;
    UiNode& bg = kit.CreateSlicedOverlay("Background", hint, _sprites.GetRoundedRect(128, 36, 0, false),
                                         {0.14f, 0.1f, 0.2f, 0.9f});
    bg.Image->RaycastTarget = true;
    bg.Shadow = Engine::UI::Shadow{{0.0f, 0.0f, 0.0f, 0.45f}, {0.0f, -5.0f}};
    _hintAura = &kit.CreateGlowRect("HintAura", hint, {0.5f, 0.5f}, {344.0f, 134.0f},
                                    WithAlpha(t.PrimaryAccent, 0.24f));
    _hintRing = &kit.CreateSlicedOverlay("Ring", hint, _sprites.GetRoundedRect(128, 36, 2.6f, true),
                                         WithAlpha(t.PrimaryAccent, 0.82f));
    _hintIcon = &kit.CreateIconRect("HintIcon", hint, TangUiIconKind::HintLantern, {0.14f, 0.5f},
                                    {34.0f, 34.0f}, t.PrimaryAccent);
    _hintLabel = &kit.CreateTextRect("HintLabel", hint, Texts::HintPillLabel, 26, t.PrimaryAccent,
                                     TextAnchor::MiddleCenter, {0.51f, 0.5f}, {182.0f, 44.0f});
    _hintLabel->Text->HorizontalOverflow = Engine::UI::HorizontalOverflow::Overflow;
    TangUiKit::AddInkShadow(*_hintLabel, 1.5f, 0.55f);
    kit.CreateIconRect("AdPlayGlyph", hint, TangUiIconKind::VideoPlay, {0.88f, 0.5f}, {28.0f, 28.0f},
                       WithAlpha(t.ActiveGlow, 0.92f));
    kit.MakeButton(hint, bg, [this] { OpenHintAdModal(); });
    kit.AddButtonFx(hint);

    UiNode& bubble = safe.AddChild("HintNudgeBubble");
    bubble.Rect.AnchorAt({1.0f, 0.0f}, {448.0f, 56.0f}, {-36.0f, 274.0f});
    bubble.Rect.Pivot = {1.0f, 0.0f};
    _hintNudgeBubble = &bubble;
    UiNode& bubbleBg = kit.CreateSlicedOverlay(
        "Background", bubble, _sprites.GetRoundedRect(96, 24, 0, false), {0.12f, 0.09f, 0.19f, 0.92f});
    bubbleBg.Image->RaycastTarget = true;
    kit.CreateSlicedOverlay("Ring", bubble, _sprites.GetRoundedRect(96, 24, 2, true),
                            WithAlpha(t.PrimaryAccent, 0.72f));
    _bubbleText = &kit.CreateText("BubbleText", bubble, Texts::HintNudgeDefault(_model.RetryForRankHintSteps),
                                  22, t.PrimaryAccent, TextAnchor::MiddleCenter);
    kit.MakeButton(bubble, bubbleBg, [this] { OpenHintAdModal(); });
    bubble.SetActive(false);
}

void TangHudController::ShowGameplayHud(const Core::LevelDefinition& level, Core::PuzzleState state,
                                        int moves) {
    ShowGameplayHud(HudChapterFromLevel(level), state, moves);
}

void TangHudController::ShowGameplayHud(const HudChapter& chapter, Core::PuzzleState state, int moves) {
    ApplyThemeForLevel(&chapter);
    const UiThemeTokens& t = _theme;
    _titlePanel->SetActive(false);
    _introPanel->SetActive(false);
    _victory->SetActive(false);
    _drawer->SetActive(false);
    _hudPanel->SetActive(true);
    _currentIsTutorial = chapter.IsTutorial;

    _hudChapter->Text->Content =
        ShortChapterNumeral(chapter.Index) + Texts::ChapterLabelSeparator + chapter.Title;

    _taijiBadge->SetActive(chapter.HasToggleSeal);
    if (chapter.HasToggleSeal) {
        const bool yin = state.GetToggle(0);
        const Color c = yin ? t.PrimaryAccent : t.ActiveGlow;
        _taijiIcon->Image->Color = c;
        _taijiRing->Image->Color = WithAlpha(c, yin ? 0.72f : 0.55f);
        _taijiIcon->Rect.LocalRotationDeg = yin ? 180.0f : 0.0f;
        if (_running && yin != _lastYinState) {
            PulseTransform(_taijiBadge, 1.18f, 0.22f);
        }
        _lastYinState = yin;
    }

    const int required = std::popcount(static_cast<unsigned>(chapter.RequiredAltarSealMask) & 0xFFu);
    const int lit =
        std::popcount(static_cast<unsigned>(state.AltarSealMask() & chapter.RequiredAltarSealMask) & 0xFFu);
    SyncSealPips(required, lit);
    if (_running && _lastLitSealCount >= 0 && _lastLitSealCount < lit &&
        static_cast<int>(_sealPipImages.size()) >= lit) {
        PulseTransform(_sealPipImages[static_cast<std::size_t>(lit - 1)], 1.32f, 0.26f);
    }
    _lastLitSealCount = lit;

    _hudMoves->Text->Content = std::to_string(moves);
    SizeStepPill();

    _hintBtn->SetActive(!chapter.IsTutorial);
    if (chapter.IsTutorial) {
        _hintNudgeBubble->SetActive(false);
    } else {
        const int r = _model.AdHintStepsRemaining;
        const Color c = r <= 0 ? t.PrimaryAccent : t.ActiveGlow;
        _hintLabel->Text->Content = r <= 0 ? std::string(Texts::HintPillLabel) : Texts::HintPillStepsLeft(r);
        _hintLabel->Text->Color = c;
        _hintIcon->Image->Color = c;
        _hintRing->Image->Color = WithAlpha(c, r <= 0 ? 0.82f : 0.92f);
        _hintAura->Image->Color = WithAlpha(c, _hintNudgePulseActive ? 0.48f : 0.22f);
    }
    RefreshAudioButton();
}

void TangHudController::SizeStepPill() {
    // Padding 14 left and 16 right, the 16 px glyph, 8 between: the pill hugs its count.
    float textWidth = _kit->MeasureTextWidth(_hudMoves->Text->Content, 26);
    textWidth = std::ceil(textWidth);
    _hudMoves->Rect.SizeDelta.x = textWidth;
    _stepPill->Rect.SizeDelta.x = 14.0f + 16.0f + 8.0f + textWidth + 16.0f;
}

void TangHudController::SyncSealPips(int requiredCount, int litCount) {
    _sealPipRow->SetActive(requiredCount > 0);
    _sealPipRow->Rect.SizeDelta = {30.0f * static_cast<float>(requiredCount) +
                                       10.0f * static_cast<float>(std::max(requiredCount - 1, 0)),
                                   44.0f};
    while (static_cast<int>(_sealPipImages.size()) < requiredCount) {
        UiNode& pip = _sealPipRow->AddChild("SealPip_" + std::to_string(_sealPipImages.size()));
        pip.Rect.SizeDelta = {30.0f, 30.0f};
        pip.Image = Passive(nullptr, {1, 1, 1, 1});
        _sealPipImages.push_back(&pip);
    }
    for (std::size_t i = 0; i < _sealPipImages.size(); ++i) {
        UiNode& pip = *_sealPipImages[i];
        const int k = static_cast<int>(i);
        pip.SetActive(k < requiredCount);
        const bool lit = k < litCount;
        pip.Image->Sprite = _sprites.GetIcon(lit ? TangUiIconKind::SealLit : TangUiIconKind::SealEmpty, 64);
        pip.Image->Color = lit ? _theme.PrimaryAccent : WithAlpha(_theme.TextPrimary, 0.5f);
    }
}

void TangHudController::ShowHintNudgeBubble(const std::string& message, bool pulseHighlight) {
    _hintNudgePulseActive = pulseHighlight;
    const HudChapter* current = _model.Current();
    const bool tutorial = _currentIsTutorial || (current != nullptr && current->IsTutorial);
    if (_hintNudgeBubble && !tutorial) {
        _bubbleText->Text->Content = message;
        _hintNudgeBubble->SetActive(true);
    }
}

void TangHudController::HideHintNudgeBubble() {
    _hintNudgePulseActive = false;
    if (_hintNudgeBubble) {
        _hintNudgeBubble->SetActive(false);
    }
    if (_hintBtn) {
        _hintBtn->Rect.LocalScale = {1.0f, 1.0f};
    }
}

void TangHudController::ShowToast(const std::string& message) {
    if (!_toastBox) {
        return;
    }
    _toastText->Text->Content = message;
    _toast = FadeSequence{true, 0, 0.0f};
    _toastBox->Group->Alpha = _running ? 0.0f : 1.0f;
}

void TangHudController::StopToast() {
    _toast = FadeSequence{};
    if (_toastBox) {
        _toastBox->Group->Alpha = 0.0f;
    }
}

void TangHudController::UpdateToast(float dt) {
    if (!_toast.Running || !_running) {
        return;
    }
    _toast.T += dt;
    float& alpha = _toastBox->Group->Alpha;
    if (_toast.Phase == 0) {
        alpha = std::clamp(_toast.T / ToastFadeIn, 0.0f, 1.0f);
        if (_toast.T >= ToastFadeIn) {
            alpha = 1.0f;
            _toast = FadeSequence{true, 1, 0.0f};
        }
    } else if (_toast.Phase == 1) {
        if (_toast.T >= ToastHold) {
            _toast = FadeSequence{true, 2, 0.0f};
        }
    } else {
        alpha = 1.0f - std::clamp(_toast.T / ToastFadeOut, 0.0f, 1.0f);
        if (_toast.T >= ToastFadeOut) {
            alpha = 0.0f;
            _toast = FadeSequence{};
        }
    }
}

void TangHudController::PulseTransform(UiNode* target, float peakScale, float duration) {
    if (!target) {
        return;
    }
    std::erase_if(_pulses, [target](const Pulse& p) { return p.Target.lock().get() == target; });
    _pulses.push_back(Pulse{target->weak_from_this(), peakScale, duration, 0.0f});
}

void TangHudController::UpdatePulses(float dt) {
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

void TangHudController::UpdateHintPulse(float dt) {
    if (!_hintBtn || !_hintBtn->ActiveSelf() || !_running) {
        return;
    }
    _hintPulseTime += dt;
    const float w = _hintNudgePulseActive ? 4.4f : 1.9f;
    const float s = std::clamp(0.5f + 0.5f * std::sin(_hintPulseTime * w), 0.0f, 1.0f);
    Color& aura = _hintAura->Image->Color;
    aura.a = _hintNudgePulseActive ? 0.28f + 0.4f * s : 0.12f + 0.16f * s;
    // While the bubble urges, the pulse owns the pill's scale; at rest the hover and press scaling has it
    // (writing 1 every frame would cancel the hover effect).
    if (_hintNudgePulseActive) {
        const float scale = 1.0f + 0.045f * s;
        _hintBtn->Rect.LocalScale = {scale, scale};
    }
}

} // namespace Qiluan::UI

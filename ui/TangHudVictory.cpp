// The victory panel: the chapter's emblem and title, steps against the optimum, the rank line, and buttons
// to replay, to go on, and (far from the optimum) to retry with a video-granted head start.
#include "ui/HudScreens.h"
#include "ui/TangUiText.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

std::string VictoryPanel::RetryForRankLabel(int steps) {
    return Texts::RetryForRank(steps);
}

std::string VictoryPanel::RankLine(bool isTutorial, int moves, int optimalSteps) {
    if (isTutorial) {
        return Texts::RankTutorial;
    }
    if (moves <= optimalSteps + 4) {
        return Texts::RankMaster;
    }
    if (moves > optimalSteps + 14) {
        return Texts::RankScholar;
    }
    return Texts::RankProdigy;
}

VictoryPanel::VictoryPanel(const HudScreenContext& ctx, HudRouter& router)
    : VictoryPanel(ctx, Build(ctx, router)) {}

VictoryPanel::Widgets VictoryPanel::Build(const HudScreenContext& ctx, HudRouter& router) {
    TangUiKit& kit = ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = ctx.Theme;
    const Color accent = t.PrimaryAccent;
    UiNode& panel = kit.CreateFullRect("VictoryPanel", ctx.Root);
    panel.Image = Image{nullptr, WithAlpha(t.ScrimTint, 0.78f), ImageType::Simple,
                        Engine::UI::AspectMode::Stretch, true};

    UiNode& card = panel.AddChild("VictoryCard");
    card.Rect.AnchorAt({0.5f, 0.5f}, {820.0f, 880.0f});
    kit.KeepInSafeArea(card);
    card.Image = Image{sprites.GetRoundedRect(128, 28, 0, false), t.ModalSurface, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, true};
    UiNode& cardRing = kit.CreateSlicedOverlay("Ring", card, sprites.GetRoundedRect(128, 28, 2.4f, true),
                                               WithAlpha(accent, 0.55f));
    UiNode& halo =
        kit.CreateGlowRect("HaloGlow", card, {0.5f, 0.815f}, {280.0f, 280.0f}, WithAlpha(accent, 0.22f));

    UiNode& emblem = card.AddChild("VictoryEmblem");
    emblem.Rect.AnchorAt({0.5f, 0.815f}, {124.0f, 124.0f});
    emblem.Image = Image{sprites.GetCircle(128, 0), WithAlpha(t.ActionFill, 0.34f), ImageType::Simple,
                         Engine::UI::AspectMode::Stretch, false};
    UiNode& emblemRing =
        kit.CreateOverlaySprite("Ring", emblem, sprites.GetCircle(128, 3), WithAlpha(accent, 0.8f));
    UiNode& emblemIcon = kit.CreateCenteredIcon("Icon", emblem, TangUiIconKind::EmblemPenglai, 68.0f, accent);

    UiNode& title = kit.CreateTextRect("VTitle", card, Texts::VictoryTitlePlaceholder, 52, accent,
                                       TextAnchor::MiddleCenter, {0.5f, 0.655f}, {720.0f, 70.0f});
    UiNode& poem = kit.CreateTextRect("VPoem", card, Texts::VictoryPoemPlaceholder, 26, t.TextSecondary,
                                      TextAnchor::MiddleCenter, {0.5f, 0.585f}, {700.0f, 44.0f});
    kit.CreateHorizontalRule("VRule", card, {0.5f, 0.525f}, 460.0f, 1.5f, WithAlpha(accent, 0.26f));
    UiNode& stepsValue = kit.CreateTextRect("VStepsVal", card, "27", 54, t.TextPrimary,
                                            TextAnchor::MiddleCenter, {0.35f, 0.445f}, {200.0f, 68.0f});
    kit.CreateTextRect("VStepsCap", card, Texts::StepsCaption, 24, t.TextSecondary, TextAnchor::MiddleCenter,
                       {0.35f, 0.382f}, {180.0f, 34.0f});
    UiNode& sep = card.AddChild("VStatSep");
    sep.Rect.AnchorAt({0.5f, 0.42f}, {1.5f, 72.0f});
    sep.Image =
        Image{nullptr, WithAlpha(accent, 0.25f), ImageType::Simple, Engine::UI::AspectMode::Stretch, false};
    UiNode& optimalValue = kit.CreateTextRect("VOptVal", card, "27", 54, t.ActiveGlow,
                                              TextAnchor::MiddleCenter, {0.65f, 0.445f}, {200.0f, 68.0f});
    kit.CreateTextRect("VOptCap", card, Texts::OptimalCaption, 24, t.TextSecondary, TextAnchor::MiddleCenter,
                       {0.65f, 0.382f}, {180.0f, 34.0f});

    UiNode& rank = card.AddChild("RankPill");
    rank.Rect.AnchorAt({0.5f, 0.295f}, {310.0f, 48.0f});
    rank.Image = Image{sprites.GetRoundedRect(64, 20, 0, false), WithAlpha(t.ActiveGlow, 0.14f),
                       ImageType::Sliced, Engine::UI::AspectMode::Stretch, false};
    UiNode& rankText =
        kit.CreateText("VRankText", rank, Texts::RankMaster, 24, t.ActiveGlow, TextAnchor::MiddleCenter);

    HudActions& actions = ctx.Actions;
    const PillButtonParts retry =
        kit.CreatePillButton("VictoryAdRetryBtn", card, RetryForRankLabel(ctx.Model.RetryForRankHintSteps),
                             24, {0.16f, 0.12f, 0.22f, 0.95f}, accent, WithAlpha(accent, 0.72f),
                             {0.5f, 0.226f}, {520.0f, 56.0f}, [&panel, &actions] {
                                 panel.SetActive(false);
                                 if (actions.RequestRewardedAdRetryForRank) {
                                     actions.RequestRewardedAdRetryForRank();
                                 }
                             });
    retry.Root.SetActive(false);
    // The replay circle (84) and the next pill (340) make one centred row 450 wide.
    const CircleButtonParts replay = kit.CreateCircleIconButton(
        "ReplayChapBtn", card, TangUiIconKind::Reset, {0.5f, 0.135f}, {-183.0f, 0.0f}, 84.0f, 36.0f,
        t.RowSurface, t.Hairline, t.TextPrimary, [&panel, &actions] {
            panel.SetActive(false);
            if (actions.ResetCurrentLevel) {
                actions.ResetCurrentLevel();
            }
        });
    const PillButtonParts next = kit.CreatePillButton(
        "NextChapBtn", card, Texts::NextChapter, 36, t.ActionFill, t.TextPrimary, WithAlpha(accent, 0.55f),
        {0.5f, 0.135f}, {340.0f, 84.0f}, [&router] { router.OnVictoryNextClicked(); }, {55.0f, 0.0f});
    panel.Group = Engine::UI::CanvasGroup{};
    panel.SetActive(false);
    return Widgets{panel, card,       cardRing,     halo, emblem,   emblemRing, emblemIcon, title,
                   poem,  stepsValue, optimalValue, rank, rankText, retry,      replay,     next};
}

void VictoryPanel::Fill(const HudChapter& chapter, int moves, int optimalSteps) {
    const HudGameModel& model = _ctx.Model;
    const bool isLast = !model.Chapters.empty() && chapter.Index == model.Chapters.back().Index;
    _w.EmblemIcon.Image->Sprite = _ctx.Kit.Sprites().GetIcon(ChapterEmblem(chapter.Index), 128);
    _w.Title.Text->Content =
        isLast ? std::string(Texts::VictoryAllCleared) : SpaceChineseChars(chapter.Title);
    _w.Poem.Text->Content = chapter.PoemLine1 + Texts::PoemLineJoin + chapter.PoemLine2;
    _w.StepsValue.Text->Content = std::to_string(moves);
    _w.OptimalValue.Text->Content = std::to_string(optimalSteps);
    _w.RankText.Text->Content = RankLine(chapter.IsTutorial, moves, optimalSteps);
    // The prologue's line is longer than the pill was drawn for: widen it rather than break the line.
    const float rankWidth = _ctx.Kit.MeasureTextWidth(_w.RankText.Text->Content, 24) + 2.0f * 14.0f + 32.0f;
    _w.RankPill.Rect.SizeDelta.x = std::max(310.0f, std::ceil(rankWidth));

    _w.Retry.Label.Text->Content = RetryForRankLabel(model.RetryForRankHintSteps);
    _w.Retry.Root.SetActive(!chapter.IsTutorial && moves > optimalSteps + 4);
    _w.Next.Label.Text->Content = isLast               ? Texts::NextAfterLast
                                  : chapter.IsTutorial ? Texts::NextAfterPrologue
                                                       : Texts::NextChapter;
}

void VictoryPanel::Reveal() {
    if (!_ctx.Running) {
        _holdLeft = 0.0f;
        Appear();
        _fadeT = -1.0f;
        _panel.Group->Alpha = 1.0f;
        return;
    }
    SetShown(false);
    _fadeT = -1.0f;
    _holdLeft = RevealHold;
    _holdMoreLeft = RevealHoldMore;
}

void VictoryPanel::Hide() {
    _holdLeft = 0.0f;
    _fadeT = -1.0f;
    SetShown(false);
}

void VictoryPanel::Appear() {
    _panel.Group->Alpha = 0.0f;
    _fadeT = 0.0f;
    SetShown(true);
}

bool VictoryPanel::Update(float unscaledDt, bool wordsWaiting) {
    if (_holdLeft > 0.0f) {
        _holdLeft -= unscaledDt;
        if (_holdLeft <= 0.0f && wordsWaiting && _holdMoreLeft > 0.0f) {
            _holdMoreLeft -= unscaledDt;
            _holdLeft = 1e-4f;
        }
        if (_holdLeft > 0.0f) {
            return false;
        }
        _holdLeft = 0.0f;
        Appear();
    }
    if (_fadeT < 0.0f) {
        return false;
    }
    _fadeT += unscaledDt;
    _panel.Group->Alpha = std::clamp(_fadeT / RevealFade, 0.0f, 1.0f);
    if (_fadeT < RevealFade) {
        return false;
    }
    _fadeT = -1.0f;
    return true;
}

void VictoryPanel::ApplyTheme(const UiThemeTokens& t) const {
    const Color accent = t.PrimaryAccent;
    TintNode(_w.EmblemIcon, accent);
    TintNode(_w.Title, accent);
    TintNode(_w.Next.Background, t.ActionFill);
    TintNode(_w.Replay.Ring, t.Hairline);
    TintNode(_panel, WithAlpha(t.ScrimTint, 0.78f));
    TintNode(_w.Card, t.ModalSurface);
    TintNode(_w.CardRing, WithAlpha(accent, 0.55f));
    TintNode(_w.Halo, WithAlpha(accent, 0.22f));
    TintNode(_w.Replay.Background, t.RowSurface);
    TintNode(_w.EmblemDisc, WithAlpha(t.ActionFill, 0.34f));
    TintNode(_w.EmblemRing, WithAlpha(accent, 0.8f));
    TintNode(_w.OptimalValue, t.ActiveGlow);
    TintNode(_w.RankText, t.ActiveGlow);
    TintNode(_w.RankPill, WithAlpha(t.ActiveGlow, 0.14f));
}

} // namespace Qiluan::UI

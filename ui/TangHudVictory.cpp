// The victory panel: the chapter's emblem and title, steps against the optimum, the rank line, and buttons
// to replay, to go on, and (far from the optimum) to retry with a video-granted head start.
#include "ui/TangHudController.h"

#include "ui/TangUiSpriteFactory.h"
#include "ui/TangUiText.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

std::string TangHudController::RetryForRankLabel(int steps) {
    return Texts::RetryForRank(steps);
}

std::string TangHudController::RankLine(bool isTutorial, int moves, int optimalSteps) {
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

void TangHudController::BuildVictoryPanel() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    const Color accent = t.PrimaryAccent;
    UiNode& panel = kit.CreateFullRect("VictoryPanel", _canvas->Root());
    _victory = &panel;
    panel.Image = Image{nullptr, WithAlpha(t.ScrimTint, 0.78f), ImageType::Simple,
                        Engine::UI::AspectMode::Stretch, true};

    UiNode& card = panel.AddChild("VictoryCard");
    card.Rect.AnchorAt({0.5f, 0.5f}, {820.0f, 880.0f});
    card.Image = Image{_sprites.GetRoundedRect(128, 28, 0, false), t.ModalSurface, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, true};
    _victoryCard = &card;
    _victoryCardRing = &kit.CreateSlicedOverlay("Ring", card, _sprites.GetRoundedRect(128, 28, 2.4f, true),
                                                WithAlpha(accent, 0.55f));
    _victoryHalo =
        &kit.CreateGlowRect("HaloGlow", card, {0.5f, 0.815f}, {280.0f, 280.0f}, WithAlpha(accent, 0.22f));

    UiNode& emblem = card.AddChild("VictoryEmblem");
    emblem.Rect.AnchorAt({0.5f, 0.815f}, {124.0f, 124.0f});
    emblem.Image = Image{_sprites.GetCircle(128, 0), WithAlpha(t.ActionFill, 0.34f), ImageType::Simple,
                         Engine::UI::AspectMode::Stretch, false};
    _victoryEmblemDisc = &emblem;
    _victoryEmblemRing =
        &kit.CreateOverlaySprite("Ring", emblem, _sprites.GetCircle(128, 3), WithAlpha(accent, 0.8f));
    _victoryEmblemIcon =
        &kit.CreateCenteredIcon("Icon", emblem, TangUiIconKind::EmblemPenglai, 68.0f, accent);

    _vTitle = &kit.CreateTextRect("VTitle", card, Texts::VictoryTitlePlaceholder, 52, accent,
                                  TextAnchor::MiddleCenter, {0.5f, 0.655f}, {720.0f, 70.0f});
    _vPoem = &kit.CreateTextRect("VPoem", card, Texts::VictoryPoemPlaceholder, 26, t.TextSecondary,
                                 TextAnchor::MiddleCenter, {0.5f, 0.585f}, {700.0f, 44.0f});
    _vRule = &kit.CreateHorizontalRule("VRule", card, {0.5f, 0.525f}, 460.0f, 1.5f, WithAlpha(accent, 0.26f));
    _vStepsVal = &kit.CreateTextRect("VStepsVal", card, "27", 54, t.TextPrimary, TextAnchor::MiddleCenter,
                                     {0.35f, 0.445f}, {200.0f, 68.0f});
    kit.CreateTextRect("VStepsCap", card, Texts::StepsCaption, 24, t.TextSecondary, TextAnchor::MiddleCenter,
                       {0.35f, 0.382f}, {180.0f, 34.0f});
    UiNode& sep = card.AddChild("VStatSep");
    sep.Rect.AnchorAt({0.5f, 0.42f}, {1.5f, 72.0f});
    sep.Image =
        Image{nullptr, WithAlpha(accent, 0.25f), ImageType::Simple, Engine::UI::AspectMode::Stretch, false};
    _vStatSep = &sep;
    _vOptVal = &kit.CreateTextRect("VOptVal", card, "27", 54, t.ActiveGlow, TextAnchor::MiddleCenter,
                                   {0.65f, 0.445f}, {200.0f, 68.0f});
    kit.CreateTextRect("VOptCap", card, Texts::OptimalCaption, 24, t.TextSecondary, TextAnchor::MiddleCenter,
                       {0.65f, 0.382f}, {180.0f, 34.0f});

    UiNode& rank = card.AddChild("RankPill");
    rank.Rect.AnchorAt({0.5f, 0.295f}, {310.0f, 48.0f});
    rank.Image = Image{_sprites.GetRoundedRect(64, 20, 0, false), WithAlpha(t.ActiveGlow, 0.14f),
                       ImageType::Sliced, Engine::UI::AspectMode::Stretch, false};
    _vRankPill = &rank;
    _vRankText =
        &kit.CreateText("VRankText", rank, Texts::RankMaster, 24, t.ActiveGlow, TextAnchor::MiddleCenter);

    _victoryRetry =
        kit.CreatePillButton("VictoryAdRetryBtn", card, RetryForRankLabel(_model.RetryForRankHintSteps), 24,
                             {0.16f, 0.12f, 0.22f, 0.95f}, accent, WithAlpha(accent, 0.72f), {0.5f, 0.226f},
                             {520.0f, 56.0f}, [this] {
                                 _victory->SetActive(false);
                                 if (_actions.RequestRewardedAdRetryForRank) {
                                     _actions.RequestRewardedAdRetryForRank();
                                 }
                             });
    _victoryRetry.Root->SetActive(false);
    // The replay circle (84) and the next pill (340) make one centred row 450 wide.
    _victoryReplay = kit.CreateCircleIconButton("ReplayChapBtn", card, TangUiIconKind::Reset, {0.5f, 0.135f},
                                                {-183.0f, 0.0f}, 84.0f, 36.0f, t.RowSurface, t.Hairline,
                                                t.TextPrimary, [this] {
                                                    _victory->SetActive(false);
                                                    if (_actions.ResetCurrentLevel) {
                                                        _actions.ResetCurrentLevel();
                                                    }
                                                });
    _victoryNext = kit.CreatePillButton("NextChapBtn", card, Texts::NextChapter, 36, t.ActionFill,
                                        t.TextPrimary, WithAlpha(accent, 0.55f), {0.5f, 0.135f},
                                        {340.0f, 84.0f}, [this] { OnVictoryNextClicked(); }, {55.0f, 0.0f});
    panel.SetActive(false);
}

void TangHudController::ShowVictoryScreen(const Core::LevelDefinition& level, int moves, int optimalSteps) {
    ShowVictoryScreen(HudChapterFromLevel(level), moves, optimalSteps);
}

void TangHudController::ShowVictoryScreen(const HudChapter& chapter, int moves, int optimalSteps) {
    ApplyThemeForLevel(&chapter);
    _drawer->SetActive(false);
    StopToast();
    _victory->SetActive(true);

    const bool isLast = !_model.Chapters.empty() && chapter.Index == _model.Chapters.back().Index;
    _victoryEmblemIcon->Image->Sprite = _sprites.GetIcon(GetChapterEmblem(chapter.Index), 128);
    _vTitle->Text->Content =
        isLast ? std::string(Texts::VictoryAllCleared) : SpaceChineseChars(chapter.Title);
    _vPoem->Text->Content = chapter.PoemLine1 + Texts::PoemLineJoin + chapter.PoemLine2;
    _vStepsVal->Text->Content = std::to_string(moves);
    _vOptVal->Text->Content = std::to_string(optimalSteps);
    _vRankText->Text->Content = RankLine(chapter.IsTutorial, moves, optimalSteps);
    // The prologue's line is longer than the pill was drawn for: widen it rather than break the line.
    const float rankWidth = _kit->MeasureTextWidth(_vRankText->Text->Content, 24) + 2.0f * 14.0f + 32.0f;
    _vRankPill->Rect.SizeDelta.x = std::max(310.0f, std::ceil(rankWidth));

    _victoryRetry.Label->Text->Content = RetryForRankLabel(_model.RetryForRankHintSteps);
    _victoryRetry.Root->SetActive(!chapter.IsTutorial && moves > optimalSteps + 4);
    _victoryNext.Label->Text->Content = isLast               ? Texts::NextAfterLast
                                        : chapter.IsTutorial ? Texts::NextAfterPrologue
                                                             : Texts::NextChapter;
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

} // namespace Qiluan::UI

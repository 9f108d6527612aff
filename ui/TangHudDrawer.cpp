// The chapter drawer: every chapter as a card in its own colours, with current and cleared marks and the best
// or optimal step count; a tap on a card starts that chapter with its poem intro.
#include "ui/HudScreens.h"
#include "ui/TangUiText.h"
#include "ui/UiTexts.h"

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

ChapterDrawer::ChapterDrawer(const HudScreenContext& ctx, HudRouter& router)
    : ChapterDrawer(ctx, router, Build(ctx, router)) {}

ChapterDrawer::Widgets ChapterDrawer::Build(const HudScreenContext& ctx, HudRouter& router) {
    TangUiKit& kit = ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = ctx.Theme;
    UiNode& drawer = kit.CreateFullRect("ChapterDrawer", ctx.Root);
    drawer.Image = Image{nullptr, WithAlpha(t.ScrimTint, 0.78f), ImageType::Simple,
                         Engine::UI::AspectMode::Stretch, true};

    UiNode& card = drawer.AddChild("DrawerCard");
    card.Rect.AnchorAt({0.5f, 0.5f}, {900.0f, 1220.0f});
    kit.KeepInSafeArea(card);
    card.Image = Image{sprites.GetRoundedRect(128, 28, 0, false), t.ModalSurface, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, true};
    UiNode& cardRing = kit.CreateSlicedOverlay("Ring", card, sprites.GetRoundedRect(128, 28, 2.2f, true),
                                               WithAlpha(t.PrimaryAccent, 0.45f));
    UiNode& title =
        kit.CreateCornerText("DrawerTitle", card, Texts::DrawerTitle, 48, t.PrimaryAccent,
                             TextAnchor::MiddleLeft, {0.0f, 1.0f}, {420.0f, 64.0f}, {52.0f, -46.0f});
    const CircleButtonParts close = kit.CreateCircleIconButton(
        "CloseDrawerBtn", card, TangUiIconKind::Close, {1.0f, 1.0f}, {-74.0f, -74.0f}, 68.0f, 28.0f,
        t.RowSurface, t.Hairline, t.TextPrimary, [&drawer] { drawer.SetActive(false); });
    kit.CreateHorizontalRule("HeaderRule", card, {0.5f, 0.875f}, 796.0f, 1.5f,
                             WithAlpha(t.PrimaryAccent, 0.25f));
    UiNode& rows = card.AddChild("RowsRoot");
    rows.Rect.AnchorAt({0.5f, 0.5f}, {804.0f, 990.0f}, {0.0f, -54.0f});
    rows.Layout =
        Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Vertical, 16.0f, {}, TextAnchor::UpperCenter, true};
    // Under the card, so it never covers a chapter: the way from play back to the title screen.
    const PillButtonParts back =
        kit.CreatePillButton("BackToTitleBtn", drawer, Texts::DrawerBackToTitle, 34, t.RowSurface,
                             t.TextPrimary, WithAlpha(t.PrimaryAccent, 0.5f), {0.5f, 0.5f}, {300.0f, 88.0f},
                             [&router] { router.ReturnToTitleFromDrawer(); }, {0.0f, -680.0f});
    drawer.SetActive(false);
    return Widgets{drawer, card, cardRing, title, close, rows, back};
}

void ChapterDrawer::Open(int currentIndex, bool fromPlay) {
    const auto& children = _w.RowsRoot.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Destroy();
    }
    const HudGameModel& model = _ctx.Model;
    for (std::size_t i = 0; i < model.Chapters.size(); ++i) {
        const HudChapter& chapter = model.Chapters[i];
        BuildChapterCard(chapter, static_cast<int>(i), chapter.Index == currentIndex);
    }
    _w.BackToTitle.Root.SetActive(fromPlay);
    _panel.SetAsLastSibling();
    _panel.SetActive(true);
}

void ChapterDrawer::BuildChapterCard(const HudChapter& chapter, int position, bool current) {
    TangUiKit& kit = _ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens t = ThemeForChapter(&chapter);
    const bool cleared = chapter.Cleared;
    UiNode& card = _w.RowsRoot.AddChild("ChapterRow_" + std::to_string(position));
    card.Rect.SizeDelta = {804.0f, 148.0f};
    card.Image =
        Image{sprites.GetRoundedRect(128, 22, 0, false), cleared ? t.RowClearedSurface : t.RowSurface,
              ImageType::Sliced, Engine::UI::AspectMode::Stretch, true};
    const Color ringColor = current   ? WithAlpha(t.PrimaryAccent, 0.85f)
                            : cleared ? WithAlpha(t.ActiveGlow, 0.45f)
                                      : WithAlpha(t.PrimaryAccent, 0.22f);
    kit.CreateSlicedOverlay("Ring", card, sprites.GetRoundedRect(128, 22, 2.2f, true), ringColor);

    UiNode& medallion = card.AddChild("EmblemMedallion");
    medallion.Rect.AnchorAt({0.0f, 0.5f}, {86.0f, 86.0f}, {76.0f, 0.0f});
    medallion.Image = Image{sprites.GetCircle(96, 0), WithAlpha(t.ActionFill, 0.28f), ImageType::Simple,
                            Engine::UI::AspectMode::Stretch, false};
    kit.CreateOverlaySprite("Ring", medallion, sprites.GetCircle(96, 2.5f), WithAlpha(t.PrimaryAccent, 0.5f));
    kit.CreateCenteredIcon("Emblem", medallion, ChapterEmblem(chapter.Index), 46.0f, t.PrimaryAccent);

    kit.CreateTextRect("RowTitle", card,
                       ShortChapterNumeral(chapter.Index) + Texts::ChapterLabelSeparator + chapter.Title, 34,
                       t.TextPrimary, TextAnchor::MiddleLeft, {0.47f, 0.65f}, {440.0f, 48.0f});
    kit.CreateTextRect("RowPoem", card, chapter.PoemLine1 + Texts::PoemLineJoin + chapter.PoemLine2, 24,
                       t.TextSecondary, TextAnchor::MiddleLeft, {0.47f, 0.32f}, {440.0f, 40.0f});

    const Color statusColor = cleared ? t.ActiveGlow : WithAlpha(t.PrimaryAccent, 0.65f);
    kit.CreateIconRect("StatusGlyph", card,
                       cleared ? TangUiIconKind::CheckCircle : TangUiIconKind::OpenDiamond, {0.84f, 0.5f},
                       {28.0f, 28.0f}, statusColor);
    // A record merged in as cleared may carry no best count: show the tick alone rather than a "0".
    std::string status;
    if (cleared) {
        status = chapter.BestSteps > 0 ? std::to_string(chapter.BestSteps) : "";
    } else {
        status = chapter.OptimalSteps > 0 ? std::to_string(chapter.OptimalSteps) : "";
    }
    kit.CreateTextRect("StatusNum", card, status, 30, statusColor, TextAnchor::MiddleLeft, {0.92f, 0.5f},
                       {84.0f, 44.0f});

    const int index = chapter.Index;
    HudRouter& router = _router;
    kit.MakeButton(card, card, [&router, index] { router.StartChapterFromDrawer(index); });
    kit.AddButtonFx(card, 1.015f);
}

void ChapterDrawer::ApplyTheme(const UiThemeTokens& t) const {
    TintNode(_w.Title, t.PrimaryAccent);
    TintNode(_w.Close.Ring, t.Hairline);
    TintNode(_panel, WithAlpha(t.ScrimTint, 0.78f));
    TintNode(_w.Card, t.ModalSurface);
    TintNode(_w.CardRing, WithAlpha(t.PrimaryAccent, 0.45f));
    TintNode(_w.Close.Background, t.RowSurface);
    TintNode(_w.BackToTitle.Background, t.RowSurface);
    TintNode(_w.BackToTitle.Ring, WithAlpha(t.PrimaryAccent, 0.5f));
    TintNode(_w.BackToTitle.Label, t.TextPrimary);
}

} // namespace Qiluan::UI

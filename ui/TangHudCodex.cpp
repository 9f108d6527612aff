// The codex: the rules and the artefacts of the game on fixed cards, and the current chapter (its poem and
// architecture, a spoiler-free count of seals and mechanisms, the challenge rules), never a solution; during
// play it also leads to the hint modal.
#include "ui/HudScreens.h"
#include "ui/TangHudCodexText.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <bit>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

CodexModal::CodexModal(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints)
    : CodexModal(ctx, Build(ctx, router, tints, *this)) {}

CodexModal::Widgets CodexModal::Build(const HudScreenContext& ctx, HudRouter& router, ModalTints& tints,
                                      CodexModal& self) {
    TangUiKit& kit = ctx.Kit;
    const UiThemeTokens& t = ctx.Theme;
    const ModalShell shell = BuildModalShell(ctx, tints,
                                             {.PanelName = "CodexModal",
                                              .ScrimAlpha = 0.82f,
                                              .CardName = "CodexCard",
                                              .CardSize = {920.0f, 1260.0f},
                                              .RingToken = &UiThemeTokens::PrimaryAccent,
                                              .RingAlpha = 0.5f,
                                              .CloseName = "CloseCodexBtn",
                                              .CloseInset = 72.0f,
                                              .CloseDiameter = 68.0f,
                                              .CloseIcon = 28.0f});
    UiNode& card = shell.Card;
    tints.Add(kit.CreateCornerText("CodexTitle", card, Texts::CodexTitle, 46, t.PrimaryAccent,
                                   TextAnchor::MiddleLeft, {0.0f, 1.0f}, {460.0f, 64.0f}, {52.0f, -44.0f}),
              &UiThemeTokens::PrimaryAccent, t);
    const char* names[] = {"CodexTabPlayBtn", "CodexTabItemsBtn", "CodexTabChapBtn"};
    const float xs[] = {0.22f, 0.5f, 0.78f};
    std::vector<PillButtonParts> tabs;
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        tabs.push_back(kit.CreatePillButton(names[k], card, Texts::CodexTabs[k], 26, t.RowSurface,
                                            t.TextPrimary, t.Hairline, {xs[k], 0.845f}, {246.0f, 62.0f},
                                            [&self, i] { self.SelectTab(i); }));
        tints.Add(tabs.back().Label, &UiThemeTokens::TextPrimary, t);
        tints.Add(tabs.back().Ring, &UiThemeTokens::Hairline, t);
    }
    UiNode& rows = card.AddChild("CodexRowsRoot");
    rows.Rect.AnchorAt({0.5f, 0.475f}, {820.0f, 760.0f});
    rows.Layout =
        Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Vertical, 14.0f, {}, TextAnchor::UpperCenter, true};
    tints.Add(kit.CreateTextRect("CodexNoSpoilerNote", card, Texts::CodexNoSpoilerNote, 21, t.TextSecondary,
                                 TextAnchor::MiddleCenter, {0.5f, 0.135f}, {820.0f, 38.0f}),
              &UiThemeTokens::TextSecondary, t);
    UiNode& panel = shell.Panel;
    const PillButtonParts toHint = kit.CreatePillButton(
        "CodexToHintBtn", card, Texts::CodexToHint, 26, {0.18f, 0.13f, 0.24f, 0.96f}, t.PrimaryAccent,
        WithAlpha(t.PrimaryAccent, 0.68f), {0.5f, 0.072f}, {460.0f, 66.0f}, [&panel, &router] {
            panel.SetActive(false);
            // The same grant the hint modal promises, not a fixed count.
            router.OpenHintAdModal(Texts::HintTitle, Texts::CodexHintLead(router.HintStepsPerReward()));
        });
    tints.Add(toHint.Label, &UiThemeTokens::PrimaryAccent, t);
    tints.Add(toHint.Ring, &UiThemeTokens::PrimaryAccent, t, 0.68f);
    toHint.Root.SetActive(false);
    // The first tab is selected until another is tapped.
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        tabs[i].Background.Image->Color = i == 0 ? t.ActionFill : t.RowSurface;
    }
    panel.SetActive(false);
    return Widgets{panel, std::move(tabs), rows, toHint};
}

void CodexModal::ApplyTabs(const UiThemeTokens& t) const {
    for (std::size_t i = 0; i < _w.Tabs.size(); ++i) {
        _w.Tabs[i].Background.Image->Color = static_cast<int>(i) == _tab ? t.ActionFill : t.RowSurface;
    }
}

void CodexModal::Open(int tab, bool inPlay, bool offerHint) {
    _tab = inPlay ? std::clamp(tab, 0, 2) : (tab > 0 ? 1 : 0);
    _w.ToHint.Root.SetActive(offerHint);
    Rebuild();
    _panel.SetAsLastSibling();
    _panel.SetActive(true);
}

void CodexModal::SelectTab(int tab) {
    _tab = tab;
    Rebuild();
}

void CodexModal::Rebuild() {
    ApplyTabs(_ctx.Theme);
    const auto& children = _w.RowsRoot.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Destroy();
    }
    if (_tab == 0 || _tab == 1) {
        for (const Texts::CodexCardText& c : _tab == 0 ? Texts::CodexPlayCards : Texts::CodexItemCards) {
            AddCard(c.Icon, c.Title, c.Body);
        }
        return;
    }
    const HudGameModel& model = _ctx.Model;
    const HudChapter* lvl = model.Current();
    if (lvl == nullptr && !model.Chapters.empty()) {
        lvl = &model.Chapters.front();
    }
    if (lvl == nullptr) {
        return;
    }
    AddCard(ChapterEmblem(lvl->Index), lvl->ChapterNumber + Texts::ChapterLabelSeparator + lvl->Title,
            Texts::CodexPoemOpen + lvl->PoemLine1 + Texts::PoemLineJoin + lvl->PoemLine2 +
                Texts::CodexPoemClose + GetArchHeritageLore(lvl->Theme));
    const int seals = std::popcount(static_cast<unsigned>(lvl->RequiredAltarSealMask));
    AddCard(TangUiIconKind::SealLit, Texts::CodexOverviewTitle,
            Texts::CodexOverview(seals, lvl->MechanismCount) + lvl->ElementsNoSpoiler);
    AddCard(TangUiIconKind::CodexScroll, Texts::CodexRulesTitle,
            lvl->IsTutorial ? Texts::CodexRulesTutorial : Texts::CodexRulesMain);
}

void CodexModal::AddCard(TangUiIconKind iconKind, const std::string& title, const std::string& body) {
    TangUiKit& kit = _ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = _ctx.Theme;
    UiNode& card = _w.RowsRoot.AddChild("CodexItem_" + title);
    card.Rect.SizeDelta = {820.0f, 174.0f};
    card.Image = Image{sprites.GetRoundedRect(128, 20, 0, false), t.RowSurface, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, false};
    kit.CreateSlicedOverlay("Ring", card, sprites.GetRoundedRect(128, 20, 1.8f, true),
                            WithAlpha(t.PrimaryAccent, 0.24f));
    UiNode& disc = card.AddChild("IconBg");
    disc.Rect.AnchorAt({0.0f, 0.5f}, {78.0f, 78.0f}, {66.0f, 0.0f});
    disc.Image = Image{sprites.GetCircle(96, 0), WithAlpha(t.ActionFill, 0.24f), ImageType::Simple,
                       Engine::UI::AspectMode::Stretch, false};
    kit.CreateOverlaySprite("Ring", disc, sprites.GetCircle(96, 2.2f), t.Hairline);
    kit.CreateCenteredIcon("Icon", disc, iconKind, 42.0f, t.PrimaryAccent);
    kit.CreateTextRect("ItemTitle", card, title, 29, t.PrimaryAccent, TextAnchor::MiddleLeft, {0.56f, 0.72f},
                       {640.0f, 40.0f});
    kit.CreateTextRect("ItemBody", card, body, 22, t.TextPrimary, TextAnchor::UpperLeft, {0.56f, 0.34f},
                       {640.0f, 88.0f});
}

} // namespace Qiluan::UI

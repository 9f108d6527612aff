// The codex: the rules and the artefacts of the game on fixed cards, and the current chapter (its poem and
// architecture, a spoiler-free count of seals and mechanisms, the challenge rules), never a solution; during
// play it also leads to the hint modal.
#include "ui/TangHudController.h"

#include "ui/TangHudCodexText.h"
#include "ui/TangUiSpriteFactory.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <bit>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

namespace {

using Texts::CodexCardText;

} // namespace

void TangHudController::BuildCodexModal() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    CodexParts& m = _modals.Codex;
    UiNode& card =
        BuildModalShell("CodexModal", 0.82f, "CodexCard", {920.0f, 1260.0f}, &UiThemeTokens::PrimaryAccent,
                        0.5f, "CloseCodexBtn", 72.0f, 68.0f, 28.0f, m.Panel);
    TintModal(&kit.CreateCornerText("CodexTitle", card, Texts::CodexTitle, 46, t.PrimaryAccent,
                                    TextAnchor::MiddleLeft, {0.0f, 1.0f}, {460.0f, 64.0f}, {52.0f, -44.0f}),
              &UiThemeTokens::PrimaryAccent);
    const char* names[] = {"CodexTabPlayBtn", "CodexTabItemsBtn", "CodexTabChapBtn"};
    const float xs[] = {0.22f, 0.5f, 0.78f};
    for (int i = 0; i < 3; ++i) {
        m.Tabs[i] = kit.CreatePillButton(names[i], card, Texts::CodexTabs[static_cast<std::size_t>(i)], 26,
                                         t.RowSurface, t.TextPrimary, t.Hairline, {xs[i], 0.845f},
                                         {246.0f, 62.0f}, [this, i] {
                                             _modals.Codex.TabIndex = i;
                                             RebuildCodexEntries();
                                         });
        TintModal(m.Tabs[i].Label, &UiThemeTokens::TextPrimary);
        TintModal(m.Tabs[i].Ring, &UiThemeTokens::Hairline);
    }
    UiNode& rows = card.AddChild("CodexRowsRoot");
    rows.Rect.AnchorAt({0.5f, 0.475f}, {820.0f, 760.0f});
    rows.Layout =
        Engine::UI::LayoutGroup{Engine::UI::LayoutAxis::Vertical, 14.0f, {}, TextAnchor::UpperCenter, true};
    m.RowsRoot = &rows;
    TintModal(&kit.CreateTextRect("CodexNoSpoilerNote", card, Texts::CodexNoSpoilerNote, 21, t.TextSecondary,
                                  TextAnchor::MiddleCenter, {0.5f, 0.135f}, {820.0f, 38.0f}),
              &UiThemeTokens::TextSecondary);
    m.ToHint = kit.CreatePillButton(
        "CodexToHintBtn", card, Texts::CodexToHint, 26, {0.18f, 0.13f, 0.24f, 0.96f}, t.PrimaryAccent,
        WithAlpha(t.PrimaryAccent, 0.68f), {0.5f, 0.072f}, {460.0f, 66.0f}, [this] {
            _modals.Codex.Panel->SetActive(false);
            // The same grant the hint modal promises, not a fixed count.
            OpenHintAdModal(Texts::HintTitle, Texts::CodexHintLead(HintStepsPerReward()));
        });
    TintModal(m.ToHint.Label, &UiThemeTokens::PrimaryAccent);
    TintModal(m.ToHint.Ring, &UiThemeTokens::PrimaryAccent, 0.68f);
    m.ToHint.Root->SetActive(false);
    ApplyModalTheme();
    m.Panel->SetActive(false);
}

void TangHudController::OpenCodexModal(int tab) {
    _lastModalRequest = "codex:" + std::to_string(tab);
    CodexParts& m = _modals.Codex;
    if (m.Panel == nullptr) {
        return;
    }
    const HudChapter* current = _model.Current();
    const bool inPlay = current != nullptr && IsHudShown();
    // Outside play there is no chapter to talk about yet, so the chapter tab is not where the codex opens.
    m.TabIndex = inPlay ? std::clamp(tab, 0, 2) : (tab > 0 ? 1 : 0);
    m.ToHint.Root->SetActive(inPlay && !current->IsTutorial && !current->Cleared && !IsVictoryShown());
    RebuildCodexEntries();
    m.Panel->SetAsLastSibling();
    m.Panel->SetActive(true);
}

void TangHudController::RebuildCodexEntries() {
    CodexParts& m = _modals.Codex;
    ApplyModalTheme(); // the selected tab's fill
    const auto& children = m.RowsRoot->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Destroy();
    }
    if (m.TabIndex == 0 || m.TabIndex == 1) {
        for (const CodexCardText& c : m.TabIndex == 0 ? Texts::CodexPlayCards : Texts::CodexItemCards) {
            AddCodexCard(c.Icon, c.Title, c.Body);
        }
        return;
    }
    const HudChapter* lvl = _model.Current();
    if (lvl == nullptr && !_model.Chapters.empty()) {
        lvl = &_model.Chapters.front();
    }
    if (lvl == nullptr) {
        return;
    }
    AddCodexCard(GetChapterEmblem(lvl->Index), lvl->ChapterNumber + Texts::ChapterLabelSeparator + lvl->Title,
                 Texts::CodexPoemOpen + lvl->PoemLine1 + Texts::PoemLineJoin + lvl->PoemLine2 +
                     Texts::CodexPoemClose + GetArchHeritageLore(lvl->Theme));
    const int seals = std::popcount(static_cast<unsigned>(lvl->RequiredAltarSealMask));
    AddCodexCard(TangUiIconKind::SealLit, Texts::CodexOverviewTitle,
                 Texts::CodexOverview(seals, lvl->MechanismCount) + lvl->ElementsNoSpoiler);
    AddCodexCard(TangUiIconKind::CodexScroll, Texts::CodexRulesTitle,
                 lvl->IsTutorial ? Texts::CodexRulesTutorial : Texts::CodexRulesMain);
}

void TangHudController::AddCodexCard(TangUiIconKind iconKind, const std::string& title,
                                     const std::string& body) {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    UiNode& card = _modals.Codex.RowsRoot->AddChild("CodexItem_" + title);
    card.Rect.SizeDelta = {820.0f, 174.0f};
    card.Image = Image{_sprites.GetRoundedRect(128, 20, 0, false), t.RowSurface, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, false};
    kit.CreateSlicedOverlay("Ring", card, _sprites.GetRoundedRect(128, 20, 1.8f, true),
                            WithAlpha(t.PrimaryAccent, 0.24f));
    UiNode& disc = card.AddChild("IconBg");
    disc.Rect.AnchorAt({0.0f, 0.5f}, {78.0f, 78.0f}, {66.0f, 0.0f});
    disc.Image = Image{_sprites.GetCircle(96, 0), WithAlpha(t.ActionFill, 0.24f), ImageType::Simple,
                       Engine::UI::AspectMode::Stretch, false};
    kit.CreateOverlaySprite("Ring", disc, _sprites.GetCircle(96, 2.2f), t.Hairline);
    kit.CreateCenteredIcon("Icon", disc, iconKind, 42.0f, t.PrimaryAccent);
    kit.CreateTextRect("ItemTitle", card, title, 29, t.PrimaryAccent, TextAnchor::MiddleLeft, {0.56f, 0.72f},
                       {640.0f, 40.0f});
    kit.CreateTextRect("ItemBody", card, body, 22, t.TextPrimary, TextAnchor::UpperLeft, {0.56f, 0.34f},
                       {640.0f, 88.0f});
}

} // namespace Qiluan::UI

// The codex: the rules and the artefacts of the game on fixed cards, and the current chapter (its poem and
// architecture, a spoiler-free count of seals and mechanisms, the challenge rules), never a solution; during
// play it also leads to the hint modal.
#include "ui/TangHudController.h"

#include "ui/TangHudCodexText.h"
#include "ui/TangUiSpriteFactory.h"

#include <algorithm>
#include <bit>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

namespace {

struct CodexCardText {
    TangUiIconKind Icon;
    const char* Title;
    const char* Body;
};

constexpr CodexCardText PlayCards[] = {
    {TangUiIconKind::StepDiamond, "点石成行 · 步步生莲",
     "轻触任意可见平地石台，云裳将沿连通路径自动前行；若道路尚有缺口，请先调转机关使路径贯通。"},
    {TangUiIconKind::EmblemLotusArch, "视错觉星桥 · 借景渡虚",
     "在正交等距视角下，空间前后错落的石台若在画面边缘严丝合缝，便会泛起金辉星芒，云裳可直步跨越。"},
    {TangUiIconKind::EmblemArmillary, "拨轮移榫 · 机关联动",
     "轻触或拖拽青玉转轮与玉榫滑柄即可旋转楼阁、推拉长廊；底部有能量光丝相连的机关会同步牵动。"},
    {TangUiIconKind::SealLit, "破局之法 · 玉玺开莲",
     "点亮本回所有镇宫玉玺（见左上角菱印进度），远端金莲祭坛即会盛放，步入花心便可通关。"},
};

constexpr CodexCardText ItemCards[] = {
    {TangUiIconKind::Taiji, "阴阳离合印 · 双仪切换",
     "踏上太极光印可切换【阳仪 / 阴仪】状态，分别解锁对应阵营机关，并改变能量连线的联动关系。"},
    {TangUiIconKind::SealLit, "镇宫玉玺 与 天枢符印",
     "金色镇宫玉玺用于开启金莲祭坛；青玉天枢符印踩踏后可隔空驱动无法手控的「隐阁」移形。"},
    {TangUiIconKind::EmblemCrescent, "朱漆灵门 · 跨界瞬移",
     "成对出现的月洞灵门彼此呼应，步入其一即可瞬移至另一扇朝上的灵门，借此跨越断绝空间。"},
    {TangUiIconKind::EmblemTaijiHalo, "禁乘机关 · 榫卯互锁 · 翻天阁",
     "手柄泛红光表示「禁乘」需离桥操纵；部分机关受榫卯互锁限制；翻天阁可翻转四壁化壁为路。"},
};

} // namespace

void TangHudController::BuildCodexModal() {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    CodexParts& m = _modals.Codex;
    UiNode& card =
        BuildModalShell("CodexModal", 0.82f, "CodexCard", {920.0f, 1260.0f}, &UiThemeTokens::PrimaryAccent,
                        0.5f, "CloseCodexBtn", 72.0f, 68.0f, 28.0f, m.Panel);
    TintModal(&kit.CreateCornerText("CodexTitle", card, "绮 鸾 图 鉴", 46, t.PrimaryAccent,
                                    TextAnchor::MiddleLeft, {0.0f, 1.0f}, {460.0f, 64.0f}, {52.0f, -44.0f}),
              &UiThemeTokens::PrimaryAccent);
    const char* names[] = {"CodexTabPlayBtn", "CodexTabItemsBtn", "CodexTabChapBtn"};
    const char* labels[] = {"基本玩法", "机关器物", "当前回卷"};
    const float xs[] = {0.22f, 0.5f, 0.78f};
    for (int i = 0; i < 3; ++i) {
        m.Tabs[i] = kit.CreatePillButton(names[i], card, labels[i], 26, t.RowSurface, t.TextPrimary,
                                         t.Hairline, {xs[i], 0.845f}, {246.0f, 62.0f}, [this, i] {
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
    TintModal(&kit.CreateTextRect("CodexNoSpoilerNote", card,
                                  "※ 图鉴仅介绍玩法法则与绮鸾器物，绝不提供关卡解法", 21, t.TextSecondary,
                                  TextAnchor::MiddleCenter, {0.5f, 0.135f}, {820.0f, 38.0f}),
              &UiThemeTokens::TextSecondary);
    m.ToHint = kit.CreatePillButton(
        "CodexToHintBtn", card, "遇困局？点此开启天机指引", 26, {0.18f, 0.13f, 0.24f, 0.96f}, t.PrimaryAccent,
        WithAlpha(t.PrimaryAccent, 0.68f), {0.5f, 0.072f}, {460.0f, 66.0f}, [this] {
            _modals.Codex.Panel->SetActive(false);
            // The same grant the hint modal promises, not a fixed count.
            OpenHintAdModal("天 机 指 引", "图鉴仅述法则而不剧透；观看激励视频即可获得 " +
                                               std::to_string(HintStepsPerReward()) + " 步实时破局指引");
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
        for (const CodexCardText& c : m.TabIndex == 0 ? PlayCards : ItemCards) {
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
    AddCodexCard(GetChapterEmblem(lvl->Index), lvl->ChapterNumber + " · " + lvl->Title,
                 "「" + lvl->PoemLine1 + "，" + lvl->PoemLine2 + "」—— " + GetArchHeritageLore(lvl->Theme));
    const int seals = std::popcount(static_cast<unsigned>(lvl->RequiredAltarSealMask));
    AddCodexCard(TangUiIconKind::SealLit, "本回器物概览（无剧透）",
                 "本回共需点亮 " + std::to_string(seals) + " 枚镇宫玉玺，含 " +
                     std::to_string(lvl->MechanismCount) + " 处绮鸾机关。" + lvl->ElementsNoSpoiler);
    AddCodexCard(
        TangUiIconKind::CodexScroll, "挑战规则说明",
        lvl->IsTutorial
            ? "序回为入门引路关卡，配备自动金玉光环助您熟悉步法、转轮与视错觉断桥；第一回起无自动指引。"
            : "正篇五回无任何自动指引，注重观察机关联动与视错觉错位；通关步数越接近最优解，天机榜积分越高。");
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

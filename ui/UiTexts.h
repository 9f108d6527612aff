// The player-facing texts of the interface (Simplified Chinese, UTF-8), in one place: fixed labels, the
// pieces the screens put numbers into, the codex's cards, and the stand-in texts of the gallery and sandbox.
#pragma once

#include "ui/TangUiIconKind.h"

#include <array>
#include <string>

namespace Qiluan::UI::Texts {

// ---- Title ----
inline constexpr const char* GameTitle = "绮 鸾 云 阶";
inline constexpr const char* StartButton = "启  程";
// 启程 when it takes up a saved attempt.
inline constexpr const char* ContinueButton = "继续";

// ---- Chapter intro (placeholders until the first chapter is shown) ----
inline constexpr const char* IntroChapterPlaceholder = "第 一 回";
inline constexpr const char* IntroTitlePlaceholder = "丹 阙 折 檐";
inline constexpr const char* IntroPoemPlaceholder = "飞檐接云汉\n一转隔蓬莱";

// ---- Gameplay HUD ----
inline constexpr const char* HudChapterPlaceholder = "一 · 丹阙折檐";
inline constexpr const char* ChapterLabelSeparator = " · ";
inline constexpr const char* HintPillLabel = "天机指引";
inline std::string HintPillStepsLeft(int steps) {
    return "指引 · 余" + std::to_string(steps) + "步";
}
inline std::string HintNudgeDefault(int steps) {
    return "卡关了？看激励视频领 " + std::to_string(steps) + " 步指引";
}
// The drawer's and the codex's chapter numerals: the prologue, then one to nine; later chapters in digits.
inline constexpr std::array<const char*, 10> ShortChapterNumerals = {"序", "一", "二", "三", "四",
                                                                     "五", "六", "七", "八", "九"};

// ---- Chapter drawer ----
inline constexpr const char* DrawerTitle = "绮 鸾 六 卷";
inline constexpr const char* DrawerBackToTitle = "回到卷首";
inline constexpr const char* PoemLineJoin = "，";

// ---- Victory ----
inline constexpr const char* VictoryTitlePlaceholder = "丹 阙 折 檐";
inline constexpr const char* VictoryPoemPlaceholder = "飞檐接云汉，一转隔蓬莱";
inline constexpr const char* VictoryAllCleared = "五 阙 皆 破";
inline constexpr const char* StepsCaption = "步数";
inline constexpr const char* OptimalCaption = "最优";
inline constexpr const char* RankTutorial = "初窥天机 · 正篇无自动指引";
inline constexpr const char* RankMaster = "天机宗师 · 0.1%";
inline constexpr const char* RankScholar = "登坛雅士";
inline constexpr const char* RankProdigy = "破局奇才 · 1%";
inline constexpr const char* NextChapter = "下 一 回";
inline constexpr const char* NextAfterPrologue = "进 入 第 一 回";
inline constexpr const char* NextAfterLast = "绮 鸾 六 卷";
inline std::string RetryForRank(int steps) {
    return "看激励视频 · 携 " + std::to_string(steps) + " 步指引再战冲榜";
}

// ---- Hint modal and the video preview ----
inline constexpr const char* HintTitle = "天 机 指 引";
inline constexpr const char* HintMetricPlaceholder = "当前局势实时推演 · 精准高亮最优下一步";
inline std::string WatchForHint(int steps) {
    return "观 看 激 励 指 引 (+" + std::to_string(steps) + "步)";
}
inline std::string HintMetric(int liveSteps, int grant) {
    if (liveSteps <= 0) {
        return "基于当前局势实时推演 · 解锁 +" + std::to_string(grant) + " 步精准高亮";
    }
    return "距本回破局仅剩 " + std::to_string(liveSteps) + " 步最优解 · 本次解锁 +" + std::to_string(grant) +
           " 步";
}
inline std::string HintLead(int activeSteps, int grant) {
    if (activeSteps <= 0) {
        return "观看激励视频广告，即可基于当前局势\n实时推演并高亮展示 " + std::to_string(grant) +
               " 步最优破局指引";
    }
    return "当前仍有 " + std::to_string(activeSteps) + " 步天机指引激活中\n继续观看激励视频可再追加 +" +
           std::to_string(grant) + " 步实时破局指引";
}
// Without a live ad network the hint is a short wait, told as such.
inline std::string WaitForHint(int steps) {
    return "天机指引 (+" + std::to_string(steps) + "步)";
}
inline std::string WaitHintLead(int activeSteps, int grant) {
    if (activeSteps <= 0) {
        return "静候片刻，天机自现\n即可基于当前局势高亮 " + std::to_string(grant) + " 步最优破局指引";
    }
    return "当前仍有 " + std::to_string(activeSteps) + " 步天机指引激活中\n静候片刻可再追加 +" +
           std::to_string(grant) + " 步实时破局指引";
}
inline constexpr const char* WaitTag = "免费天机指引";
inline constexpr const char* WaitNotice = "片刻之后，天机指引自现";
inline constexpr const char* WaitCancel = "不 等 了";
inline std::string WaitCountdown(int seconds) {
    return "静候天机 · " + std::to_string(seconds) + " 秒";
}
inline constexpr const char* PreviewTag = "TapADN 激励视频 · 体验预览";
inline constexpr const char* PreviewTitle = "天 机 推 演 中";
inline constexpr const char* PreviewNotice = "正式广告位开通并填入 SpaceID 后将自动播放 TapADN 真实激励视频";
inline constexpr const char* PreviewCancel = "放 弃 观 看";
inline constexpr const char* PreviewComplete = "已完整观看 · 正在开启天机指引";
inline constexpr const char* PreviewGiveUpReason = "提前退出观看，未发放天机指引";
inline constexpr const char* PreviewNotReadyReason = "界面未就绪";
inline std::string PreviewCountdown(int seconds) {
    return "激励指引解锁倒计时 · " + std::to_string(seconds) + " 秒";
}

// ---- Record boards ----
inline constexpr const char* BoardTitle = "绮 鸾 天 机 榜";
inline constexpr const char* BoardScoreTab = "天 机 总 榜";
inline constexpr const char* BoardStepsTab = "极 简 步 榜";
inline constexpr const char* BoardSelfRankPlaceholder = "本地记录";
inline constexpr const char* BoardSelfScorePlaceholder = "0 分";
inline constexpr const char* BoardStatusPlaceholder = "离线单机战绩榜 · 自动记录各回最优步数";
inline constexpr const char* BoardNativeButton = "本 地 战 绩 榜";
inline constexpr const char* BoardNativeOffline = "当前为单机离线模式，战绩已安全保存在本机";

// ---- Backup ----
inline constexpr const char* BackupTitle = "本 地 仙 录";
inline constexpr const char* BackupMode = "当前模式：单机离线修行";
inline constexpr const char* BackupProgressPlaceholder = "已破局：0 / 6 卷";
inline constexpr const char* BackupButton = "立 即 备 份 存 档";
inline constexpr const char* BackupNoService = "平台服务未就绪";
inline constexpr const char* BackupWriting = "正在安全写入本机存档...";
inline std::string BackupProgress(int cleared, int total) {
    return "已破局：" + std::to_string(cleared) + " / " + std::to_string(total) + " 卷";
}

// ---- Names of the round icon buttons (captions the first time a screen is seen, and on a long press) ----
inline constexpr const char* CaptionCodex = "图鉴";
inline constexpr const char* CaptionRestart = "重来";
inline constexpr const char* CaptionChapters = "卷目";
inline constexpr const char* CaptionSound = "声音";
inline constexpr const char* CaptionBoards = "榜单";
inline constexpr const char* CaptionBackup = "备份";

// ---- Codex ----
inline constexpr const char* CodexTitle = "绮 鸾 图 鉴";
inline constexpr std::array<const char*, 3> CodexTabs = {"基本玩法", "机关器物", "当前回卷"};
inline constexpr const char* CodexNoSpoilerNote = "※ 图鉴仅介绍玩法法则与绮鸾器物，绝不提供关卡解法";
inline constexpr const char* CodexToHint = "遇困局？点此开启天机指引";
inline std::string CodexHintLead(int steps) {
    return "图鉴仅述法则而不剧透；观看激励视频即可获得 " + std::to_string(steps) + " 步实时破局指引";
}
inline constexpr const char* CodexOverviewTitle = "本回器物概览（无剧透）";
inline std::string CodexOverview(int seals, int mechanisms) {
    return "本回共需点亮 " + std::to_string(seals) + " 枚镇宫玉玺，含 " + std::to_string(mechanisms) +
           " 处绮鸾机关。";
}
inline constexpr const char* CodexRulesTitle = "挑战规则说明";
inline constexpr const char* CodexRulesTutorial =
    "序回为入门引路关卡，配备自动金玉光环助您熟悉步法、转轮与视错觉断桥；第一回起无自动指引。";
inline constexpr const char* CodexRulesMain =
    "正篇五回无任何自动指引，注重观察机关联动与视错觉错位；通关步数越接近最优解，天机榜积分越高。";
inline constexpr const char* CodexPoemOpen = "「";
inline constexpr const char* CodexPoemClose = "」—— ";

struct CodexCardText {
    TangUiIconKind Icon;
    const char* Title;
    const char* Body;
};

inline constexpr CodexCardText CodexPlayCards[] = {
    {TangUiIconKind::StepDiamond, "点石成行 · 步步生莲",
     "轻触任意可见平地石台，云裳将沿连通路径自动前行；若道路尚有缺口，请先调转机关使路径贯通。"},
    {TangUiIconKind::EmblemLotusArch, "视错觉星桥 · 借景渡虚",
     "在正交等距视角下，空间前后错落的石台若在画面边缘严丝合缝，便会泛起金辉星芒，云裳可直步跨越。"},
    {TangUiIconKind::EmblemArmillary, "拨轮移榫 · 机关联动",
     "轻触或拖拽青玉转轮与玉榫滑柄即可旋转楼阁、推拉长廊；底部有能量光丝相连的机关会同步牵动。"},
    {TangUiIconKind::SealLit, "破局之法 · 玉玺开莲",
     "点亮本回所有镇宫玉玺（见左上角菱印进度），远端金莲祭坛即会盛放，步入花心便可通关。"},
};

inline constexpr CodexCardText CodexItemCards[] = {
    {TangUiIconKind::Taiji, "阴阳离合印 · 双仪切换",
     "踏上太极光印可切换【阳仪 / 阴仪】状态，分别解锁对应阵营机关，并改变能量连线的联动关系。"},
    {TangUiIconKind::SealLit, "镇宫玉玺 与 天枢符印",
     "金色镇宫玉玺用于开启金莲祭坛；青玉天枢符印踩踏后可隔空驱动无法手控的「隐阁」移形。"},
    {TangUiIconKind::EmblemCrescent, "朱漆灵门 · 跨界瞬移",
     "成对出现的月洞灵门彼此呼应，步入其一即可瞬移至另一扇朝上的灵门，借此跨越断绝空间。"},
    {TangUiIconKind::EmblemTaijiHalo, "禁乘机关 · 榫卯互锁 · 翻天阁",
     "手柄泛红光表示「禁乘」需离桥操纵；部分机关受榫卯互锁限制；翻天阁可翻转四壁化壁为路。"},
};

// Where each chapter's architecture comes from, by theme.
inline constexpr const char* LoreHangingTemplePenglai =
    "取意恒山悬空寺飞梁木栈与蓬莱青绿浮峰，凌空立柱承托高台。";
inline constexpr const char* LoreYingxianStarBronze =
    "取意应县八角密檐木塔与盛唐青铜浑天星台，星枢转轴层叠交错。";
inline constexpr const char* LoreDunhuangLotusArch =
    "取意敦煌第172窟水榭白玉拱桥与瑶池仙境，廊道灵门映影相生。";
inline constexpr const char* LoreGuanghanWhiteJade =
    "取意广寒宫白玉琼楼与倒悬冰玉，空间四壁可随机关翻转颠倒。";
inline constexpr const char* LoreDamingSumeruImperial =
    "取意大明宫三层汉白玉须弥座与鎏金盘龙宝阁，集绮鸾机关之大成。";

// The elements a chapter may have, named without saying how to use them.
inline constexpr const char* ElementToggleSeal = "阴阳离合印";
inline constexpr const char* ElementPulseSeal = "天枢符印";
inline constexpr const char* ElementPortal = "朱漆灵门";
inline constexpr const char* ElementNoRide = "禁乘机关";
inline constexpr const char* ElementFlip = "立体翻折桥阁";
inline constexpr const char* ElementInterlock = "榫卯互锁";
inline constexpr const char* ElementsNone = "本卷以基础青玉转轮与视错觉星桥为主，适合初试步法。";
inline constexpr const char* ElementsLead = "本卷特色要素：";
inline constexpr const char* ElementsJoin = "、";
inline constexpr const char* ElementsEnd = "。";

// ---- Stand-ins of the gallery and the sandbox (pictures for review, not the game's own flow) ----
inline constexpr const char* SampleToast = "「云阶转轮」属阴仪机关：需踏阴阳离合印切换";
inline constexpr std::array<const char*, 4> SampleChapterRows = {"序 · 蓬莱引路", "一 · 丹阙折檐", "(hidden)",
                                                                 "二 · 星枢双仪"};
inline constexpr std::array<const char*, 3> SampleAlignments = {"左上 upper left", "居中 middle",
                                                                "右下 lower right"};

} // namespace Qiluan::UI::Texts

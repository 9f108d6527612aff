// The player-facing texts of the game flow (Simplified Chinese, UTF-8), in one place.
#pragma once

#include <string_view>

namespace Qiluan::Gameplay::Texts {

inline constexpr std::string_view ResetToast = "局势已复原，请再思天机";
// A saved attempt taken up again: {0} its move count.
inline constexpr std::string_view ResumedFormat = "续接上回 · 第 {0} 步";
// A clear that could not be written (a full disk, a folder that takes no files), said once a session.
inline constexpr std::string_view ProgressNotSaved = "进度无法保存：存档处无法写入";

inline constexpr std::string_view GoalSealedNoPath = "天路未通，且尚有玉玺未启";
inline constexpr std::string_view NoPath = "此路尚未贯通，试转机关以借视错觉成桥";
inline constexpr std::string_view PortalWarp = "踏入朱漆灵门 · 瞬移跨界";
inline constexpr std::string_view PulseSealFired = "天枢符印触发 · 隐阁移形";
// With the values 2 and 3 this ends in (2/3): {0} takes the number lit and {1} the total.
inline constexpr std::string_view AltarSealLitFormat = "镇宫玉玺已点亮 ({0}/{1})";
inline constexpr std::string_view AllAltarSealsLit = "全部镇宫玉玺已启 · 莲花祭坛盛放！";
inline constexpr std::string_view ToggleYin = "阴阳离合 · 已切【阴仪】模式";
inline constexpr std::string_view ToggleYang = "阴阳离合 · 已切【阳仪】模式";
inline constexpr std::string_view GoalStillLockedFormat = "莲花祭坛尚未开启：尚缺 {0} 枚镇宫玉玺";

inline constexpr std::string_view MechanismBlocked = "机关受阻";
inline constexpr std::string_view OpenBracket = "「";
// Not a sentence by itself: OpenBracket and the bracketed text have to be put in front of it.
inline constexpr std::string_view LockedNeedsAltar = "」封印未解：需先点亮青龙玉玺";
inline constexpr std::string_view LockedYinMechanism = "」属阴仪机关：需踏阴阳离合印切换";
inline constexpr std::string_view LockedYangMechanism = "」属阳仪机关：需切回阳仪模式";
inline constexpr std::string_view NoRiding = "」为禁乘机关：请先移步离桥";
inline constexpr std::string_view Interlocked = "」榫卯互锁：需先调整关联机关";
inline constexpr std::string_view TravelLimit = "」已达尽头，请反向拨动";
inline constexpr std::string_view WouldTilt = "翻转将致失足，请先移至平地";

// ---- Guidance, nudges, rewarded hints and progress ----
// Tutorial prompts, one per kind of next step.
inline constexpr std::string_view TutorialOperate = "轻触或滑动青玉转轮 · 借视错觉成桥";
inline constexpr std::string_view TutorialGoal = "莲台已开 · 轻触金莲入阙破局";
inline constexpr std::string_view TutorialAltarOptical = "踏过星桥 · 点亮蓬莱玉玺";
inline constexpr std::string_view TutorialAltar = "轻触金色玉玺 · 启步生莲";
inline constexpr std::string_view TutorialWalk = "轻触光环石台 · 引导云裳前行";

// Paid-hint prompts: {0} the remaining hint steps, or for an operation {0} the verb, {1} the mechanism's
// name and {2} the remaining steps.
inline constexpr std::string_view HintGoal = "天机指引：行至金莲祭坛（余 {0} 步）";
inline constexpr std::string_view HintToggleSeal = "天机指引：踏光环处阴阳离合印（余 {0} 步）";
inline constexpr std::string_view HintAltarSeal = "天机指引：点亮光环处镇宫玉玺（余 {0} 步）";
inline constexpr std::string_view HintPortal = "天机指引：穿行光环处朱漆灵门（余 {0} 步）";
inline constexpr std::string_view HintWalk = "天机指引：行至光环所在石台（余 {0} 步）";
inline constexpr std::string_view HintOperate = "天机指引：{0}「{1}」（余 {2} 步）";
inline constexpr std::string_view HintUnknownMechanism = "机关";
inline constexpr std::string_view VerbSlideForward = "正向滑动";
inline constexpr std::string_view VerbSlideBack = "反向滑动";
inline constexpr std::string_view VerbTurnForward = "顺转";
inline constexpr std::string_view VerbTurnBack = "逆转";

// Nudges towards the hint offer.
inline constexpr std::string_view SpentLastHintBubble = "乘胜追击 · 再看一次续 3 步";
inline constexpr std::string_view LoopBubble = "似已原地兜圈？看广告直指破局";
inline constexpr std::string_view LoopTitle = "破 局 锦 囊";
inline constexpr std::string_view LoopLead =
    "检测到您多次回到同一局势，观看激励视频可基于当前状态立即指出 3 步出路";
inline constexpr std::string_view OverOptimumBubble = "步数较多？免费领 3 步最优指引";
inline constexpr std::string_view BlockedMildBubble = "屡次受阻？点此看广告领 3 步实时指引";
inline constexpr std::string_view BlockedStrongBubble = "机关重重？点此亮出破局指引";
inline constexpr std::string_view BlockedStrongTitle = "机 关 重 重";
inline constexpr std::string_view BlockedStrongLead =
    "此处连环机关需巧妙配合，观看激励视频即可实时高亮 3 步破局走法";
inline constexpr std::string_view IdleBubble = "思索良久？看广告亮出下一步";
inline constexpr std::string_view ResetBubble = "局势已复原 · 领 3 步开局指引";
inline constexpr std::string_view ResetTitle = "局 势 已 复 原";
inline constexpr std::string_view ResetLead = "屡次重开仍未破局？观看激励视频，立即点亮前 3 步起手最优解";

// Rewarded hints.
inline constexpr std::string_view HintNotNeeded = "当前无需激励指引";
inline constexpr std::string_view RankRetryNotNeeded = "当前章节无需冲榜指引";
inline constexpr std::string_view RankRetryStartedFormat = "冲榜模式开启：已携 {0} 步开局天机指引";

// Progress without a platform service.
inline constexpr std::string_view PlatformNotReady = "平台服务未就绪";
inline constexpr std::string_view BoardTitleFallback = "绮鸾天机总榜";

} // namespace Qiluan::Gameplay::Texts

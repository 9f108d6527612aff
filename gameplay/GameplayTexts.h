// The player-facing texts of the game flow (Simplified Chinese, UTF-8); guidance keeps its own
// (GuidanceTexts.h).
#pragma once

#include <string_view>

namespace Qiluan::Gameplay::Texts {

inline constexpr std::string_view ResetToast = "局势已复原，请再思天机";

inline constexpr std::string_view GoalSealedNoPath = "天路未通，且尚有玉玺未启";
inline constexpr std::string_view NoPath = "此路尚未贯通，试转机关以借视错觉成桥";
inline constexpr std::string_view PortalWarp = "踏入朱漆灵门 · 瞬移跨界";
inline constexpr std::string_view PulseSealFired = "天枢符印触发 · 隐阁移形";
inline constexpr std::string_view AltarSealLitFormat = "镇宫玉玺已点亮 ({0}/{1})";
inline constexpr std::string_view AllAltarSealsLit = "全部镇宫玉玺已启 · 莲花祭坛盛放！";
inline constexpr std::string_view ToggleYin = "阴阳离合 · 已切【阴仪】模式";
inline constexpr std::string_view ToggleYang = "阴阳离合 · 已切【阳仪】模式";
inline constexpr std::string_view GoalStillLockedFormat = "莲花祭坛尚未开启：尚缺 {0} 枚镇宫玉玺";

inline constexpr std::string_view MechanismBlocked = "机关受阻";
inline constexpr std::string_view OpenBracket = "「";
inline constexpr std::string_view LockedNeedsAltar = "」封印未解：需先点亮青龙玉玺";
inline constexpr std::string_view LockedYinMechanism = "」属阴仪机关：需踏阴阳离合印切换";
inline constexpr std::string_view LockedYangMechanism = "」属阳仪机关：需切回阳仪模式";
inline constexpr std::string_view NoRiding = "」为禁乘机关：请先移步离桥";
inline constexpr std::string_view Interlocked = "」榫卯互锁：需先调整关联机关";
inline constexpr std::string_view TravelLimit = "」已达尽头，请反向拨动";
inline constexpr std::string_view WouldTilt = "翻转将致失足，请先移至平地";

} // namespace Qiluan::Gameplay::Texts

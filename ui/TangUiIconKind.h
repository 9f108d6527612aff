// The icons the interface draws from signed distance compositions; values are stable (declaration order).
#pragma once

#include <string>

namespace Qiluan::UI {

enum class TangUiIconKind {
    Reset = 0,
    Chapters = 1,
    SoundOn = 2,
    SoundOff = 3,
    Close = 4,
    Taiji = 5,
    SealEmpty = 6,
    SealLit = 7,
    StepDiamond = 8,
    CheckCircle = 9,
    OpenDiamond = 10,
    EmblemPenglai = 11,
    EmblemArmillary = 12,
    EmblemLotusArch = 13,
    EmblemCrescent = 14,
    EmblemTaijiHalo = 15,
    EmblemTutorial = 16,
    HintLantern = 17,
    Leaderboard = 18,
    CloudSync = 19,
    CodexScroll = 20,
    VideoPlay = 21,
};

inline constexpr int TangUiIconKindCount = 22;

// Member name of a kind ("Reset", "SealLit", ...); the decimal value for anything outside the enumeration.
std::string TangUiIconKindName(TangUiIconKind kind);

} // namespace Qiluan::UI

// What the screens read of the game, as plain data the app fills in (the interface never sees the game
// controller), and the actions the screens ask of the game.
#pragma once

#include "core/LevelDefinition.h"
#include "services/Leaderboards.h"

#include <functional>
#include <string>
#include <vector>

namespace Qiluan::UI {

// One chapter as the screens show it: names, poem, colours, what its HUD needs, and saved progress.
struct HudChapter {
    int Index = 0;
    bool IsTutorial = false;
    std::string ChapterNumber; // "第一回"
    std::string Title;         // "丹阙折檐"
    std::string PoemLine1;
    std::string PoemLine2;
    Core::PaletteDef Palette;
    Core::ArchTheme Theme = Core::ArchTheme::HangingTemplePenglai;
    bool HasToggleSeal = false;
    int RequiredAltarSealMask = 0;
    bool Cleared = false; // saved progress
    int BestSteps = 0;    // saved best; 0 = none recorded (a merged record may be cleared without one)
    int OptimalSteps = 0;
    // What the codex may say about the chapter without giving a solution.
    int MechanismCount = 0;
    std::string ElementsNoSpoiler;
};

// The display fields of a level (progress left at "not cleared").
HudChapter HudChapterFromLevel(const Core::LevelDefinition& level);
// True when any node of the level is a toggle seal.
bool LevelHasToggleSeal(const Core::LevelDefinition& level);

struct HudGameModel {
    std::vector<HudChapter> Chapters;
    int CurrentChapter = -1; // position in Chapters; -1 before any chapter is loaded
    // The chapter 启程 opens (the one of a saved attempt, else the first uncleared one).
    int StartChapter = 0;
    // 启程 takes up a saved attempt there: its label reads "继续".
    bool StartResumes = false;
    int AdHintStepsRemaining = 0;
    // The attempt in play has reached the goal: no hint is offered for it.
    bool AttemptCleared = false;
    bool Muted = false;
    // A live ad network is configured: the hint is a rewarded video. Without one (desktop, browser) it is a
    // short wait, and the screens say so in the player's words.
    bool LiveAds = false;
    // Guided steps a rewarded retry-for-rank grants (from the platform configuration).
    int RetryForRankHintSteps = 3;

    const HudChapter* Current() const {
        return CurrentChapter >= 0 && CurrentChapter < static_cast<int>(Chapters.size())
                   ? &Chapters[static_cast<std::size_t>(CurrentChapter)]
                   : nullptr;
    }
};

// What the screens ask of the game; any of them may be empty (the button then only plays its click).
struct HudActions {
    std::function<void()> StartGameFromTitle;
    std::function<void(int index, bool showPoemIntro)> StartLevel;
    std::function<void()> ResetCurrentLevel;
    // Leaves play for the title screen (the attempt is kept).
    std::function<void()> ReturnToTitle;
    std::function<void()> RequestRewardedAdRetryForRank;
    // Toggles the mute state and returns the new one.
    std::function<bool()> ToggleMute;
    std::function<void()> PlayUiClick;
    // Starts a rewarded-video request for hint steps (the game answers through the platform service).
    std::function<void()> RequestRewardedAdHint;
    // Optimal steps left from the live state: 0 without a level or after the goal, -1 when unsolvable.
    std::function<int()> GetLiveRemainingOptimalSteps;
    // Fetches one record board; the callback may come later (or inside the call).
    std::function<void(bool stepsBoard, std::function<void(const Services::LeaderboardViewModel&)> onDone)>
        FetchLeaderboard;
    // Backs the archive up; the callback reports the true outcome.
    std::function<void(std::function<void(bool ok, const std::string& message)> onDone)> TriggerCloudSync;
};

} // namespace Qiluan::UI

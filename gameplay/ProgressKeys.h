// The settings keys that hold the player's progress (the game's authority; the archive file mirrors
// them): per chapter index a cleared flag and a best move count, and the lifetime count of granted hints.
#pragma once

#include <string>
#include <string_view>

namespace Qiluan::Engine {
class Settings;
}

namespace Qiluan::Gameplay {

inline constexpr std::string_view AdHintsUsedKey = "QLN_AdHintsUsed";
std::string ClearedKey(int chapterIndex);
std::string BestStepsKey(int chapterIndex);

// Cleared only when the key holds exactly 1.
bool IsLevelCompletedSaved(const Engine::Settings& settings, int chapterIndex);
// The best move count of a clear; 0 when none is recorded.
int GetBestStepsSaved(const Engine::Settings& settings, int chapterIndex);
// Marks the chapter cleared and lowers its best count to `steps` (a stored 0 means none and is replaced
// by any count). Does not flush.
void RecordClearInKeys(Engine::Settings& settings, int chapterIndex, int steps);
// Raises a chapter's keys to a merged record's: sets the flag when `cleared` (never clears it) and lowers
// the best count when `bestSteps` is positive and better. Does not flush.
void ImproveKeys(Engine::Settings& settings, int chapterIndex, bool cleared, int bestSteps);

} // namespace Qiluan::Gameplay

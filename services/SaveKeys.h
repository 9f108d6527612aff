// The settings keys that hold progress (the game's authority; the archive mirrors them), and the two
// raise-only writes on them: recording a clear and applying a merged archive.
#pragma once

#include "services/CloudSavePayload.h"
#include "services/Leaderboards.h"

#include <string>
#include <string_view>

namespace Qiluan::Engine {
class Settings;
}

namespace Qiluan::Services {

class TapPlatformService;

inline constexpr const char* AdHintsUsedKey = "QLN_AdHintsUsed";
std::string ClearKey(int chapterIndex); // "QLN_Clear_{i}"
std::string BestKey(int chapterIndex);  // "QLN_Best_{i}"

// Cleared only when the key holds exactly 1.
bool IsClearedInKeys(const Engine::Settings& settings, int chapterIndex);
int BestStepsInKeys(const Engine::Settings& settings, int chapterIndex);
// Sets the clear key and lowers the best count (0 = none is replaced by any count). Does not flush.
void RecordClearInKeys(Engine::Settings& settings, int chapterIndex, int steps);
// Writes the merged record's improvements into the keys by chapter position: never clears a key, never
// raises a best count, raises the hint counter only. Does not flush.
void ApplyMergedToKeys(Engine::Settings& settings, const CloudSavePayloadV2& merged,
                       const ChapterList& levels);

// How a progress key that this game and another one on the same data folder both changed is settled:
// a clear stays a clear, a best count is the smaller one above 0, the hint counter the larger. Keys that
// are not progress keep ours.
int MergeProgressKey(std::string_view key, int ours, int theirs);

// At start-up: the settings learn MergeProgressKey, and whatever progress the archive holds that the keys
// lack (the settings file was damaged, lost or set aside) is written into the keys and flushed. Without a
// platform service only the rule is installed.
void AdoptArchiveProgress(Engine::Settings& settings, const TapPlatformService* platform,
                          const ChapterList& levels);

} // namespace Qiluan::Services

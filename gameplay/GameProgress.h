// The player's progress across runs: which chapters are cleared and in how few moves, how many hints were
// ever granted, the archive that mirrors it, the sync that merges the two and the record boards that score
// it against each chapter's verified optimum. The settings keys are the authority; the archive of the
// platform service mirrors them and is the partner of a sync. Built by the game's composition.
#pragma once

#include "core/LevelDefinition.h"
#include "services/CloudSavePayload.h"
#include "services/Leaderboards.h"

#include <functional>
#include <string>
#include <vector>

namespace Qiluan::Engine {
class Settings;
}

namespace Qiluan::Services {
class TapPlatformService;
}

namespace Qiluan::Gameplay {

class GameProgress {
public:
    using SyncDoneFn = std::function<void(bool ok, const std::string& message)>;
    using BoardFn = std::function<void(const Services::LeaderboardViewModel&)>;

    // `keys`: the settings store, which must outlive this (null: a game without an engine keeps nothing).
    // `platform`: the archive, the boards and the sync (null: the keys alone). `levels`: the chapter list
    // in index order, with their verified optima.
    GameProgress(Engine::Settings* keys, Services::TapPlatformService* platform,
                 std::vector<Core::LevelDefinition> levels);

    const std::vector<Core::LevelDefinition>& Levels() const { return _levels; }
    // At start-up: folds the archive's progress into the keys (a clear or best only the archive kept counts,
    // never making one worse) and installs the rule by which the keys merge with another process's writes.
    void AdoptArchive();
    // The chapter's verified optimum; the boards' default for a chapter without one (or no chapter).
    int GetOptimalSteps(int levelIndex) const;

    bool IsLevelCompletedSaved(int levelIndex) const;
    int GetBestStepsSaved(int levelIndex) const;
    // Records a clear in the keys (flushed first: they are the authority) and mirrors the progress into the
    // archive, merged with what the archive already holds; then submits the scores. False when the keys
    // could not be written (the reason is in the log): the clear is not safe across a restart.
    bool SaveLevelCompleted(int levelIndex, int steps);

    // Hints ever granted (the keys' count, raised by a merge).
    int TotalAdHintsUsed() const { return _totalAdHintsUsed; }
    // One more granted hint, written to the keys at once.
    void CountGrantedHint();

    Services::CloudSavePayloadV2 BuildCurrentSaveSnapshot() const;
    // Writes the improvements of a merged record into the keys (never makes progress worse).
    void ApplyMergedSaveSnapshot(const Services::CloudSavePayloadV2& merged);
    void TriggerCloudSync(SyncDoneFn onDone);
    void FetchLeaderboard(bool stepsBoard, BoardFn onDone);

private:
    Engine::Settings* _keys;
    Services::TapPlatformService* _platform;
    std::vector<Core::LevelDefinition> _levels;
    int _totalAdHintsUsed = 0;
};

} // namespace Qiluan::Gameplay

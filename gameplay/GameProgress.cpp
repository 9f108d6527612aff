#include "gameplay/GameProgress.h"

#include <algorithm>

#include "engine/Settings.h"
#include "gameplay/GameplayTexts.h"
#include "services/SaveKeys.h"
#include "services/TapPlatformService.h"

namespace Qiluan::Gameplay {

GameProgress::GameProgress(Engine::Settings* keys, Services::TapPlatformService* platform,
                           std::vector<Core::LevelDefinition> levels)
    : _keys(keys), _platform(platform), _levels(std::move(levels)) {
    if (_keys != nullptr) {
        _totalAdHintsUsed = _keys->GetInt(Services::AdHintsUsedKey, 0);
    }
}

void GameProgress::AdoptArchive() {
    if (_keys == nullptr) {
        return;
    }
    Services::AdoptArchiveProgress(*_keys, _platform, _levels);
    _totalAdHintsUsed = std::max(_totalAdHintsUsed, _keys->GetInt(Services::AdHintsUsedKey, 0));
}

int GameProgress::GetOptimalSteps(int levelIndex) const {
    if (levelIndex >= 0 && levelIndex < static_cast<int>(_levels.size())) {
        if (const int verified = _levels[static_cast<size_t>(levelIndex)].VerifiedOptimalSteps;
            verified > 0) {
            return verified;
        }
    }
    return Services::DefaultOptimalSteps;
}

bool GameProgress::IsLevelCompletedSaved(int levelIndex) const {
    return _keys != nullptr && Services::IsClearedInKeys(*_keys, levelIndex);
}

int GameProgress::GetBestStepsSaved(int levelIndex) const {
    return _keys != nullptr ? Services::BestStepsInKeys(*_keys, levelIndex) : 0;
}

bool GameProgress::SaveLevelCompleted(int levelIndex, int steps) {
    bool keysWritten = true;
    if (_keys != nullptr) {
        Services::RecordClearInKeys(*_keys, levelIndex, steps);
        keysWritten = _keys->Flush();
    }
    if (_platform == nullptr) {
        return keysWritten;
    }
    const Services::CloudSavePayloadV2 snapshot = BuildCurrentSaveSnapshot();
    // The archive may know more than the keys (a chapter or a counter a sync brought in): written from the
    // keys alone it would lose that, so the clear is merged into what is on disk.
    const std::optional<Services::CloudSavePayloadV2> onDisk = _platform->LoadLocalDiskSave();
    Services::CloudSavePayloadV2 merged = Services::MergeSaves(&snapshot, onDisk ? &*onDisk : nullptr);
    merged.UpdatedAtUnix = snapshot.UpdatedAtUnix;
    _platform->WriteLocalDiskSave(&merged);
    _platform->SubmitScoresAsync(
        &snapshot, &_levels, [this](int index) { return GetOptimalSteps(index); }, nullptr);
    return keysWritten;
}

void GameProgress::CountGrantedHint() {
    ++_totalAdHintsUsed;
    if (_keys != nullptr) {
        _keys->SetInt(Services::AdHintsUsedKey, _totalAdHintsUsed);
        _keys->Flush();
    }
}

Services::CloudSavePayloadV2 GameProgress::BuildCurrentSaveSnapshot() const {
    if (_platform == nullptr) {
        return {};
    }
    return _platform->BuildLocalSaveSnapshot(
        &_levels, [this](int index) { return IsLevelCompletedSaved(index); },
        [this](int index) { return GetBestStepsSaved(index); }, _totalAdHintsUsed);
}

void GameProgress::ApplyMergedSaveSnapshot(const Services::CloudSavePayloadV2& merged) {
    if (_keys == nullptr) {
        return;
    }
    Services::ApplyMergedToKeys(*_keys, merged, _levels);
    if (merged.AdHintsUsed > _totalAdHintsUsed) {
        _totalAdHintsUsed = merged.AdHintsUsed;
        _keys->SetInt(Services::AdHintsUsedKey, merged.AdHintsUsed);
    }
    _keys->Flush();
}

void GameProgress::TriggerCloudSync(SyncDoneFn onDone) {
    if (_platform == nullptr) {
        if (onDone) {
            onDone(false, std::string(Texts::PlatformNotReady));
        }
        return;
    }
    const Services::CloudSavePayloadV2 snapshot = BuildCurrentSaveSnapshot();
    _platform->SyncCloudSaveAsync(
        &snapshot, [this](const Services::CloudSavePayloadV2& merged) { ApplyMergedSaveSnapshot(merged); },
        onDone);
}

void GameProgress::FetchLeaderboard(bool stepsBoard, BoardFn onDone) {
    if (_platform == nullptr) {
        if (onDone) {
            Services::LeaderboardViewModel vm;
            vm.BoardTitle = std::string(Texts::BoardTitleFallback);
            vm.StatusNote = std::string(Texts::PlatformNotReady);
            vm.IsStepsBoard = stepsBoard;
            onDone(vm);
        }
        return;
    }
    const Services::CloudSavePayloadV2 snapshot = BuildCurrentSaveSnapshot();
    _platform->FetchLeaderboardAsync(
        stepsBoard, &snapshot, &_levels, [this](int index) { return GetOptimalSteps(index); }, onDone);
}

} // namespace Qiluan::Gameplay

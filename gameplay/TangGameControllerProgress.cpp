// Progress bookkeeping of the game controller: the settings keys are the authority, the archive file of the
// platform service mirrors them and is the partner of a sync.
#include "gameplay/TangGameController.h"

#include "engine/Engine.h"
#include "gameplay/GameplayTexts.h"
#include "services/SaveKeys.h"
#include "services/TapPlatformService.h"

#include <utility>

namespace Qiluan::Gameplay {

bool TangGameController::IsLevelCompletedSaved(int levelIndex) const {
    const Engine::Settings* keys = Keys();
    return keys != nullptr && Services::IsClearedInKeys(*keys, levelIndex);
}

int TangGameController::GetBestStepsSaved(int levelIndex) const {
    const Engine::Settings* keys = Keys();
    return keys != nullptr ? Services::BestStepsInKeys(*keys, levelIndex) : 0;
}

void TangGameController::SaveLevelCompleted(int levelIndex, int steps) {
    if (Engine::Settings* keys = Keys()) {
        Services::RecordClearInKeys(*keys, levelIndex, steps);
        if (!keys->Flush()) {
            ReportProgressNotSaved();
        }
    }
    Services::TapPlatformService* platform = _services.Platform;
    if (platform == nullptr) {
        return;
    }
    const Services::CloudSavePayloadV2 snapshot = BuildCurrentSaveSnapshot();
    // The archive may know more than the keys (a chapter or a counter a sync brought in): written from the
    // keys alone it would lose that, so the clear is merged into what is on disk.
    const std::optional<Services::CloudSavePayloadV2> onDisk = platform->LoadLocalDiskSave();
    Services::CloudSavePayloadV2 merged =
        Services::TapPlatformService::MergeSaves(&snapshot, onDisk ? &*onDisk : nullptr);
    merged.UpdatedAtUnix = snapshot.UpdatedAtUnix;
    platform->WriteLocalDiskSave(&merged);
    platform->SubmitScoresAsync(
        &snapshot, &_levels, [this](int index) { return GetOptimalSteps(index); }, nullptr);
}

void TangGameController::ReportProgressNotSaved() {
    _progressNotSavedDue = true;
}

void TangGameController::ShowProgressNoticeIfDue() {
    const Engine::Engine* engine = GetEngine();
    const bool due = _progressNotSavedDue || (engine != nullptr && !engine->DataDirProblemAtStart().empty());
    if (!due || std::exchange(_progressNotSavedShown, true)) {
        return;
    }
    ShowToast(std::string(Texts::ProgressNotSaved));
}

Services::CloudSavePayloadV2 TangGameController::BuildCurrentSaveSnapshot() const {
    Services::TapPlatformService* platform = _services.Platform;
    if (platform == nullptr) {
        return {};
    }
    return platform->BuildLocalSaveSnapshot(
        &_levels, [this](int index) { return IsLevelCompletedSaved(index); },
        [this](int index) { return GetBestStepsSaved(index); }, _guidanceState.TotalAdHintsUsed);
}

void TangGameController::ApplyMergedSaveSnapshot(const Services::CloudSavePayloadV2* merged) {
    Engine::Settings* keys = Keys();
    if (merged == nullptr || keys == nullptr) {
        return;
    }
    Services::ApplyMergedToKeys(*keys, *merged, _levels);
    if (merged->AdHintsUsed > _guidanceState.TotalAdHintsUsed) {
        _guidanceState.TotalAdHintsUsed = merged->AdHintsUsed;
        keys->SetInt(Services::AdHintsUsedKey, merged->AdHintsUsed);
    }
    keys->Flush();
}

void TangGameController::TriggerCloudSync(std::function<void(bool ok, const std::string& message)> onDone) {
    Services::TapPlatformService* platform = _services.Platform;
    if (platform == nullptr) {
        if (onDone) {
            onDone(false, std::string(Texts::PlatformNotReady));
        }
        return;
    }
    const Services::CloudSavePayloadV2 snapshot = BuildCurrentSaveSnapshot();
    platform->SyncCloudSaveAsync(
        &snapshot, [this](const Services::CloudSavePayloadV2& merged) { ApplyMergedSaveSnapshot(&merged); },
        onDone);
}

void TangGameController::FetchLeaderboard(bool stepsBoard,
                                          std::function<void(const Services::LeaderboardViewModel&)> onDone) {
    Services::TapPlatformService* platform = _services.Platform;
    if (platform == nullptr) {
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
    platform->FetchLeaderboardAsync(
        stepsBoard, &snapshot, &_levels, [this](int index) { return GetOptimalSteps(index); }, onDone);
}

} // namespace Qiluan::Gameplay

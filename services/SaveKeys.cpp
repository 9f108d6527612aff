#include "services/SaveKeys.h"

#include "engine/Settings.h"

namespace Qiluan::Services {

std::string ClearKey(int chapterIndex) {
    return "QLN_Clear_" + std::to_string(chapterIndex);
}

std::string BestKey(int chapterIndex) {
    return "QLN_Best_" + std::to_string(chapterIndex);
}

bool IsClearedInKeys(const Engine::Settings& settings, int chapterIndex) {
    return settings.GetInt(ClearKey(chapterIndex), 0) == 1;
}

int BestStepsInKeys(const Engine::Settings& settings, int chapterIndex) {
    return settings.GetInt(BestKey(chapterIndex), 0);
}

void RecordClearInKeys(Engine::Settings& settings, int chapterIndex, int steps) {
    settings.SetInt(ClearKey(chapterIndex), 1);
    const int best = BestStepsInKeys(settings, chapterIndex);
    if (best == 0 || steps < best) {
        settings.SetInt(BestKey(chapterIndex), steps);
    }
}

void ApplyMergedToKeys(Engine::Settings& settings, const CloudSavePayloadV2& merged,
                       const ChapterList& levels) {
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto* e = merged.Find(levels[i].Id);
        if (!e) {
            continue;
        }
        const int index = static_cast<int>(i);
        if (e->Cleared) {
            settings.SetInt(ClearKey(index), 1);
        }
        const int stored = BestStepsInKeys(settings, index);
        if (e->BestSteps > 0 && (stored <= 0 || e->BestSteps < stored)) {
            settings.SetInt(BestKey(index), e->BestSteps);
        }
    }
    if (merged.AdHintsUsed > settings.GetInt(AdHintsUsedKey, 0)) {
        settings.SetInt(AdHintsUsedKey, merged.AdHintsUsed);
    }
}

} // namespace Qiluan::Services

#include "gameplay/ProgressKeys.h"

#include "engine/Settings.h"

namespace Qiluan::Gameplay {

std::string ClearedKey(int chapterIndex) {
    return "QLN_Clear_" + std::to_string(chapterIndex);
}

std::string BestStepsKey(int chapterIndex) {
    return "QLN_Best_" + std::to_string(chapterIndex);
}

bool IsLevelCompletedSaved(const Engine::Settings& settings, int chapterIndex) {
    return settings.GetInt(ClearedKey(chapterIndex), 0) == 1;
}

int GetBestStepsSaved(const Engine::Settings& settings, int chapterIndex) {
    return settings.GetInt(BestStepsKey(chapterIndex), 0);
}

void RecordClearInKeys(Engine::Settings& settings, int chapterIndex, int steps) {
    settings.SetInt(ClearedKey(chapterIndex), 1);
    const int best = GetBestStepsSaved(settings, chapterIndex);
    if (best == 0 || steps < best) {
        settings.SetInt(BestStepsKey(chapterIndex), steps);
    }
}

void ImproveKeys(Engine::Settings& settings, int chapterIndex, bool cleared, int bestSteps) {
    if (cleared) {
        settings.SetInt(ClearedKey(chapterIndex), 1);
    }
    const int best = GetBestStepsSaved(settings, chapterIndex);
    if (bestSteps > 0 && (best <= 0 || bestSteps < best)) {
        settings.SetInt(BestStepsKey(chapterIndex), bestSteps);
    }
}

} // namespace Qiluan::Gameplay

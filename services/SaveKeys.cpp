#include "services/SaveKeys.h"

#include "engine/Settings.h"
#include "services/TapPlatformService.h"

#include <algorithm>
#include <unordered_map>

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
    // First entry per id, as Find gives it, without a scan of the whole list per chapter.
    std::unordered_map<std::string_view, const ChapterProgressEntry*> byId;
    byId.reserve(merged.Chapters.size());
    for (const auto& entry : merged.Chapters) {
        byId.emplace(entry.ChapterId, &entry);
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto found = byId.find(levels[i].Id);
        if (found == byId.end()) {
            continue;
        }
        const ChapterProgressEntry* e = found->second;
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

int MergeProgressKey(std::string_view key, int ours, int theirs) {
    auto startsWith = [&](std::string_view prefix) {
        return key.substr(0, prefix.size()) == prefix;
    };
    if (startsWith("QLN_Clear_")) {
        return (ours == 1 || theirs == 1) ? 1 : ours;
    }
    if (startsWith("QLN_Best_")) {
        if (ours <= 0) {
            return theirs > 0 ? theirs : ours;
        }
        return theirs > 0 ? std::min(ours, theirs) : ours;
    }
    if (key == AdHintsUsedKey) {
        return std::max(ours, theirs);
    }
    return ours;
}

void AdoptArchiveProgress(Engine::Settings& settings, const TapPlatformService* platform,
                          const ChapterList& levels) {
    settings.SetMergeRule(MergeProgressKey);
    if (platform == nullptr) {
        return;
    }
    const std::optional<CloudSavePayloadV2> archive = platform->LoadLocalDiskSave();
    if (!archive) {
        return;
    }
    // Folded first: a file written by anyone may list a chapter twice, its clear in the second entry.
    ApplyMergedToKeys(settings, MergeSaves(&*archive, nullptr), levels);
    if (settings.Dirty()) {
        settings.Flush();
    }
}

} // namespace Qiluan::Services

#include "services/Leaderboards.h"

#include "services/TapPlatformConfig.h"

#include <algorithm>

namespace Qiluan::Services {

namespace {

int OptimumOf(const OptimalStepsFn& getOptimalSteps, int index) {
    return getOptimalSteps ? getOptimalSteps(index) : DefaultOptimalSteps;
}

const ChapterProgressEntry* EntryOf(const CloudSavePayloadV2* save, const Core::LevelDefinition& level) {
    return save ? save->Find(level.Id) : nullptr;
}

bool ClearedWithSteps(const ChapterProgressEntry* e) {
    return e && e->Cleared && e->BestSteps > 0;
}

} // namespace

int64_t ChapterScore(int bestSteps, int optimalSteps) {
    const int64_t o = std::max(1, optimalSteps);
    const int64_t over = std::max<int64_t>(0, static_cast<int64_t>(bestSteps) - o);
    return 1000 + std::max<int64_t>(0, 500 - 20 * over);
}

int64_t ComputeMasteryScore(const CloudSavePayloadV2* save, const ChapterList* levels,
                            const OptimalStepsFn& getOptimalSteps) {
    if (!save || !levels) {
        return 0;
    }
    int64_t total = 0;
    for (const auto& level : *levels) {
        const auto* e = EntryOf(save, level);
        if (!level.IsTutorial && ClearedWithSteps(e)) {
            total += ChapterScore(e->BestSteps, OptimumOf(getOptimalSteps, level.Index));
        }
    }
    return total;
}

int64_t ComputeAllHardcoreTotalSteps(const CloudSavePayloadV2* save, const ChapterList* levels) {
    if (!save || !levels || levels->empty()) {
        return 0;
    }
    int64_t total = 0;
    for (const auto& level : *levels) {
        if (level.IsTutorial) {
            continue;
        }
        const auto* e = EntryOf(save, level);
        if (!ClearedWithSteps(e)) {
            return 0;
        }
        total += e->BestSteps;
    }
    return total;
}

void PopulateLocalBreakdown(LeaderboardViewModel& vm, const CloudSavePayloadV2* localSave,
                            const ChapterList* levels, const OptimalStepsFn& getOptimalSteps) {
    vm.Entries.clear();
    if (!levels) {
        return;
    }
    int rank = 0;
    for (const auto& level : *levels) {
        if (level.IsTutorial) {
            continue;
        }
        const auto* e = EntryOf(localSave, level);
        const int o = OptimumOf(getOptimalSteps, level.Index);
        LeaderboardEntryView row;
        row.Rank = ++rank;
        row.PlayerName = level.ChapterNumber + " · " + level.Title;
        if (ClearedWithSteps(e)) {
            const std::string b = std::to_string(e->BestSteps);
            row.ScoreDisplay = vm.IsStepsBoard
                                   ? b + " 步（最优 " + std::to_string(o) + "）"
                                   : std::to_string(ChapterScore(e->BestSteps, o)) + " 分 · " + b + " 步";
        } else {
            row.ScoreDisplay = "待破局 · 最优 " + std::to_string(o) + " 步";
        }
        row.IsSelf = e && e->Cleared;
        vm.Entries.push_back(std::move(row));
    }
}

LeaderboardViewModel BuildLocalLeaderboard(bool stepsBoard, const TapPlatformConfig& config,
                                           const CloudSavePayloadV2* localSave, const ChapterList* levels,
                                           const OptimalStepsFn& getOptimalSteps) {
    const int64_t mastery = ComputeMasteryScore(localSave, levels, getOptimalSteps);
    const int64_t hardcore = ComputeAllHardcoreTotalSteps(localSave, levels);
    LeaderboardViewModel vm;
    vm.BoardTitle = stepsBoard ? config.StepsLeaderboardTitle : config.ScoreLeaderboardTitle;
    vm.BoardId = stepsBoard ? config.StepsLeaderboardId : config.ScoreLeaderboardId;
    vm.BoardOpenId = stepsBoard ? config.StepsLeaderboardOpenId : config.ScoreLeaderboardOpenId;
    vm.IsOnlineData = false;
    vm.IsStepsBoard = stepsBoard;
    vm.SelfScore = stepsBoard ? hardcore : mastery;
    if (stepsBoard) {
        vm.SelfScoreDisplay = hardcore <= 0 ? "未通五阙" : std::to_string(hardcore) + " 步";
    } else {
        vm.SelfScoreDisplay = std::to_string(mastery) + " 分";
    }
    vm.SelfRankDisplay = "本地记录";
    vm.StatusNote = "离线单机战绩榜 · 自动记录各回最优破局步数与评分";
    PopulateLocalBreakdown(vm, localSave, levels, getOptimalSteps);
    return vm;
}

} // namespace Qiluan::Services

// The two local record boards: the mastery score (points for clearing each main chapter near its optimum)
// and the hardcore step total (sum of best counts, only once all main chapters are cleared).
// Stateless: every figure is recomputed from the archive snapshot it is given. The tutorial never counts.
#pragma once

#include "services/CloudSavePayload.h"

#include "core/LevelDefinition.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Qiluan::Services {

struct TapPlatformConfig;

using ChapterList = std::vector<Core::LevelDefinition>;
// Chapter index -> its optimal step count. Absent: 25 for every chapter.
using OptimalStepsFn = std::function<int(int chapterIndex)>;

inline constexpr int DefaultOptimalSteps = 25;

struct LeaderboardEntryView {
    int Rank = 0;
    std::string PlayerName;
    std::string ScoreDisplay;
    bool IsSelf = false;
};

struct LeaderboardViewModel {
    std::string BoardTitle;
    std::string BoardId;
    std::string BoardOpenId;
    bool IsStepsBoard = false;
    bool IsOnlineData = false;
    std::string StatusNote;
    int64_t SelfScore = 0;
    std::string SelfScoreDisplay;
    std::string SelfRankDisplay;
    std::vector<LeaderboardEntryView> Entries;
};

// 1000 + max(0, 500 - 20 * max(0, best - optimum)), the optimum taken as at least 1.
int64_t ChapterScore(int bestSteps, int optimalSteps);
int64_t ComputeMasteryScore(const CloudSavePayloadV2* save, const ChapterList* levels,
                            const OptimalStepsFn& getOptimalSteps);
// 0 unless every main chapter is cleared with a positive best count; then the sum of those counts.
int64_t ComputeAllHardcoreTotalSteps(const CloudSavePayloadV2* save, const ChapterList* levels);
// One row per main chapter in catalog order, ranks from 1.
void PopulateLocalBreakdown(LeaderboardViewModel& vm, const CloudSavePayloadV2* localSave,
                            const ChapterList* levels, const OptimalStepsFn& getOptimalSteps);
// The whole board as the record screen shows it, titles and ids from the configuration.
LeaderboardViewModel BuildLocalLeaderboard(bool stepsBoard, const TapPlatformConfig& config,
                                           const CloudSavePayloadV2* localSave, const ChapterList* levels,
                                           const OptimalStepsFn& getOptimalSteps);

} // namespace Qiluan::Services

#include "ServicesTestSupport.h"

#include "services/Leaderboards.h"
#include "services/TapPlatformConfig.h"
#include "services/TapPlatformService.h"

using namespace Qiluan::Services;
using namespace Qiluan::Services::Testing;

namespace {

// Optimum 10 + index for every chapter.
const OptimalStepsFn Optimum = [](int index) {
    return 10 + index;
};

CloudSavePayloadV2 Save(std::vector<ChapterProgressEntry> chapters) {
    CloudSavePayloadV2 p;
    p.Chapters = std::move(chapters);
    return p;
}

} // namespace

TEST(ChapterScore, BonusShrinksTwentyPointsPerStepOverTheOptimum) {
    const struct {
        int best, optimum;
        int64_t score;
    } cases[] = {{17, 12, 1400}, {37, 12, 1000}, {10, 12, 1500}, {12, 12, 1500},
                 {36, 12, 1020}, {1, 0, 1500},   {2, 0, 1480},   {5, -4, 1420}};
    for (const auto& c : cases) {
        EXPECT_EQ(ChapterScore(c.best, c.optimum), c.score) << c.best << " vs " << c.optimum;
    }
}

TEST(BoardFigures, MasterySumsClearedMainChaptersAndHardcoreNeedsAllFive) {
    const auto levels = SixChapters();
    const auto all = Save({{"L0_TutorialPenglai", true, 1},
                           {"L1_A", true, 11},
                           {"L2_B", true, 14},
                           {"L3_C", true, 13},
                           {"L4_D", true, 40},
                           {"L5_TaijiPalace", true, 15}});
    // 1500 + 1460 + 1500 + 1000 + 1500; the tutorial's clear never counts.
    EXPECT_EQ(ComputeMasteryScore(&all, &levels, Optimum), 6960);
    EXPECT_EQ(ComputeAllHardcoreTotalSteps(&all, &levels), 11 + 14 + 13 + 40 + 15);

    struct Case {
        const char* name;
        CloudSavePayloadV2 save;
        int64_t mastery, hardcore;
    };
    const Case cases[] = {
        {"four of five: hardcore 0, mastery sums four",
         Save({{"L1_A", true, 11}, {"L2_B", true, 14}, {"L3_C", true, 13}, {"L4_D", true, 40}}), 5460, 0},
        {"a fifth cleared with 0 steps counts as not cleared",
         Save({{"L1_A", true, 11},
               {"L2_B", true, 14},
               {"L3_C", true, 13},
               {"L4_D", true, 40},
               {"L5_TaijiPalace", true, 0}}),
         5460, 0},
        {"a fifth not cleared though it has steps",
         Save({{"L1_A", true, 11},
               {"L2_B", true, 14},
               {"L3_C", true, 13},
               {"L4_D", true, 40},
               {"L5_TaijiPalace", false, 15}}),
         5460, 0},
        {"tutorial alone", Save({{"L0_TutorialPenglai", true, 3}}), 0, 0},
        {"ids are matched exactly", Save({{"l1_a", true, 11}}), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeMasteryScore(&c.save, &levels, Optimum), c.mastery) << c.name;
        EXPECT_EQ(ComputeAllHardcoreTotalSteps(&c.save, &levels), c.hardcore) << c.name;
    }
    // Without a lookup every optimum is 25.
    const auto one = Save({{"L1_A", true, 30}});
    EXPECT_EQ(ComputeMasteryScore(&one, &levels, nullptr), 1400);
    EXPECT_EQ(ComputeMasteryScore(nullptr, &levels, Optimum), 0);
    EXPECT_EQ(ComputeMasteryScore(&all, nullptr, Optimum), 0);
    const ChapterList empty;
    EXPECT_EQ(ComputeAllHardcoreTotalSteps(&all, &empty), 0);
    const ChapterList tutorialOnly(levels.begin(), levels.begin() + 1);
    EXPECT_EQ(ComputeAllHardcoreTotalSteps(&all, &tutorialOnly), 0);
}

TEST(BoardRows, OneRowPerMainChapterWithTheExactTexts) {
    const auto levels = SixChapters();
    const auto save =
        Save({{"L0_TutorialPenglai", true, 2}, {"L1_A", true, 17}, {"L2_B", true, 0}, {"L3_C", false, 9}});
    TapPlatformConfig config;
    config.StepsLeaderboardId = "steps-id";
    config.StepsLeaderboardOpenId = "steps-open";
    const auto steps = BuildLocalLeaderboard(true, config, &save, &levels, Optimum);
    EXPECT_EQ(steps.BoardTitle, "五阙极简步榜");
    EXPECT_EQ(steps.BoardId, "steps-id");
    EXPECT_EQ(steps.BoardOpenId, "steps-open");
    EXPECT_TRUE(steps.IsStepsBoard);
    EXPECT_FALSE(steps.IsOnlineData);
    EXPECT_EQ(steps.SelfScore, 0);
    EXPECT_EQ(steps.SelfScoreDisplay, "未通五阙");
    EXPECT_EQ(steps.SelfRankDisplay, "本地记录");
    EXPECT_EQ(steps.StatusNote, "离线单机战绩榜 · 自动记录各回最优破局步数与评分");
    ASSERT_EQ(steps.Entries.size(), 5u);
    EXPECT_EQ(steps.Entries[0].Rank, 1);
    EXPECT_EQ(steps.Entries[0].PlayerName, "第1回 · T1");
    EXPECT_EQ(steps.Entries[0].ScoreDisplay, "17 步（最优 11）");
    EXPECT_TRUE(steps.Entries[0].IsSelf);
    EXPECT_EQ(steps.Entries[1].ScoreDisplay, "待破局 · 最优 12 步");
    EXPECT_TRUE(steps.Entries[1].IsSelf); // cleared, though without a count
    EXPECT_EQ(steps.Entries[2].ScoreDisplay, "待破局 · 最优 13 步");
    EXPECT_FALSE(steps.Entries[2].IsSelf);
    EXPECT_EQ(steps.Entries[4].Rank, 5);

    const auto score = BuildLocalLeaderboard(false, config, &save, &levels, Optimum);
    EXPECT_EQ(score.BoardTitle, "绮鸾天机总榜");
    EXPECT_EQ(score.SelfScore, 1380);
    EXPECT_EQ(score.SelfScoreDisplay, "1380 分");
    EXPECT_EQ(score.Entries[0].ScoreDisplay, "1380 分 · 17 步");

    const auto fresh = BuildLocalLeaderboard(false, config, nullptr, &levels, nullptr);
    EXPECT_EQ(fresh.SelfScoreDisplay, "0 分");
    EXPECT_EQ(fresh.Entries[3].ScoreDisplay, "待破局 · 最优 25 步");
    EXPECT_TRUE(BuildLocalLeaderboard(true, config, &save, nullptr, Optimum).Entries.empty());

    auto all = Save({{"L1_A", true, 11},
                     {"L2_B", true, 12},
                     {"L3_C", true, 13},
                     {"L4_D", true, 14},
                     {"L5_TaijiPalace", true, 15}});
    EXPECT_EQ(BuildLocalLeaderboard(true, config, &all, &levels, Optimum).SelfScoreDisplay, "65 步");
}

TEST(BoardService, SubmitAndFetchAnswerAtOnce) {
    CapturedLog log;
    TapPlatformService svc(log.log, nullptr, std::make_unique<DesktopRewardedVideoBridge>());
    svc.Initialize(TapPlatformConfig{}, {});
    const auto levels = SixChapters();
    std::vector<std::pair<bool, std::string>> answers;
    auto collect = [&](bool has, const std::string& m) {
        answers.emplace_back(has, m);
    };
    const CloudSavePayloadV2 freshInstall;
    svc.SubmitScoresAsync(&freshInstall, &levels, Optimum, collect);
    const auto one = Save({{"L2_B", true, 20}});
    svc.SubmitScoresAsync(&one, &levels, Optimum, collect);
    svc.SubmitScoresAsync(&one, &levels, Optimum, nullptr);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], std::make_pair(false, std::string("通关正式章节后自动计入天机榜")));
    EXPECT_EQ(answers[1], std::make_pair(true, std::string("已更新本机天机战绩榜")));
    int fetched = 0;
    svc.FetchLeaderboardAsync(false, &one, &levels, Optimum, [&](const LeaderboardViewModel& vm) {
        ++fetched;
        EXPECT_EQ(vm.SelfScore, 1000 + 500 - 20 * 8);
    });
    EXPECT_EQ(fetched, 1);
}

// Progress bookkeeping in the running game: a clear reaches the keys and the archive (merged with what the
// archive already holds), merged records only improve the keys, and the calls without platform services.
#include "GameHarness.h"
#include "tests/support/TempDir.h"

#include "services/CloudSavePayload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Qiluan::Gameplay::Testing {
namespace {

using Services::CloudSavePayloadV2;

// A fresh data directory with the archive's path in it.
class DataDir : public TestSupport::TempDir {
public:
    std::filesystem::path Archive() const { return Path() / "qiluan_save_v2.json"; }
};

Engine::EngineConfig WithDataDir(const DataDir& dir) {
    Engine::EngineConfig config;
    config.DataDir = dir.Path();
    return config;
}

CloudSavePayloadV2 ReadArchive(const DataDir& dir) {
    std::ifstream in(dir.Archive(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Services::ParsedCloudSave parsed = Services::ParseCloudSavePayload(text);
    EXPECT_TRUE(parsed.Payload.has_value()) << parsed.Error;
    return parsed.Payload.value_or(CloudSavePayloadV2{});
}

void WriteArchive(const DataDir& dir, const CloudSavePayloadV2& payload) {
    std::ofstream(dir.Archive(), std::ios::binary) << Services::SerializeCloudSavePayload(payload);
}

// Plays the chapter's shortest solution through the public move entries.
void Clear(GameHarness& game, int chapter) {
    game.Controller->StartLevel(chapter, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    for (const Core::SolverStep& step :
         Core::PuzzleSolver::SolveFromState(level, game.Controller->CurrentState(), 10'000'000, false)
             .Solution) {
        game.Execute(step);
        ASSERT_TRUE(game.WaitWhileBusy());
    }
    ASSERT_TRUE(game.Controller->IsLevelCleared());
}

TEST(Progress, AClearReachesTheKeysAndTheArchiveBeforeTheVictoryPanel) {
    DataDir dir;
    GameHarness game({720, 1280}, {}, WithDataDir(dir));
    Clear(game, 0);
    EXPECT_TRUE(game.Controller->Progress().IsLevelCompletedSaved(0));
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(0), 4);
    EXPECT_FALSE(game.Eng.GetSettings().Dirty()) << "the keys are flushed at the clear";
    const CloudSavePayloadV2 archive = ReadArchive(dir);
    ASSERT_EQ(archive.Chapters.size(), 6u);
    const auto* entry = archive.Find("L0_TutorialPenglai");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->Cleared);
    EXPECT_EQ(entry->BestSteps, 4);
    EXPECT_FALSE(archive.Find("L1_VermilionEaves")->Cleared);
    EXPECT_GT(archive.UpdatedAtUnix, 0);
    EXPECT_EQ(game.Hud.VictoryShown, 1);
}

// What a sync brought into the archive (a chapter the keys do not have, a higher hint count, a chapter
// id this build does not know) survives the next clear.
TEST(Progress, AClearKeepsWhatOnlyTheArchiveKnows) {
    DataDir dir;
    CloudSavePayloadV2 before;
    before.AdHintsUsed = 7;
    before.TotalPlaySeconds = 5000;
    before.Chapters = {
        {"L3_PhantomCorridor", true, 31}, {"ZZ_FromANewerBuild", true, 12}, {"L0_TutorialPenglai", true, 6}};
    WriteArchive(dir, before);
    GameHarness game({720, 1280}, {}, WithDataDir(dir));
    Clear(game, 0);
    const CloudSavePayloadV2 after = ReadArchive(dir);
    EXPECT_EQ(after.AdHintsUsed, 7);
    EXPECT_EQ(after.TotalPlaySeconds, 5000);
    ASSERT_NE(after.Find("L3_PhantomCorridor"), nullptr);
    EXPECT_TRUE(after.Find("L3_PhantomCorridor")->Cleared);
    EXPECT_EQ(after.Find("L3_PhantomCorridor")->BestSteps, 31);
    ASSERT_NE(after.Find("ZZ_FromANewerBuild"), nullptr);
    EXPECT_EQ(after.Find("L0_TutorialPenglai")->BestSteps, 4);
    // The archive's chapter 3 reached the keys when the game started.
    EXPECT_TRUE(game.Controller->Progress().IsLevelCompletedSaved(3));
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(3), 31);
}

TEST(Progress, AWorseClearKeepsTheBestButStillRewritesTheArchive) {
    DataDir dir;
    GameHarness game({720, 1280}, {}, WithDataDir(dir));
    game.Eng.GetSettings().SetInt("QLN_Clear_3", 1);
    game.Eng.GetSettings().SetInt("QLN_Best_3", 18);
    game.Controller->Progress().SaveLevelCompleted(3, 20);
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(3), 18);
    ASSERT_TRUE(std::filesystem::exists(dir.Archive()));
    EXPECT_EQ(ReadArchive(dir).Find("L3_PhantomCorridor")->BestSteps, 18);
    game.Controller->Progress().SaveLevelCompleted(3, 17);
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(3), 17);
    EXPECT_EQ(ReadArchive(dir).Find("L3_PhantomCorridor")->BestSteps, 17);
    // A stored best of 0 means none: any clear sets it.
    game.Eng.GetSettings().SetInt("QLN_Best_4", 0);
    game.Controller->Progress().SaveLevelCompleted(4, 40);
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(4), 40);
}

TEST(Progress, AMergedRecordOnlyImprovesTheKeys) {
    GameHarness game;
    Engine::Settings& keys = game.Eng.GetSettings();
    keys.SetInt("QLN_Clear_1", 1);
    keys.SetInt("QLN_Best_1", 30);
    keys.SetInt("QLN_AdHintsUsed", 3);
    CloudSavePayloadV2 merged;
    merged.AdHintsUsed = 5;
    merged.Chapters = {
        {"L1_VermilionEaves", false, 28}, {"L2_TwinArmillary", true, 40}, {"ZZ_Unknown", true, 1}};
    game.Controller->Progress().ApplyMergedSaveSnapshot(merged);
    EXPECT_TRUE(game.Controller->Progress().IsLevelCompletedSaved(1))
        << "an uncleared entry never clears a key";
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(1), 28);
    EXPECT_TRUE(game.Controller->Progress().IsLevelCompletedSaved(2));
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(2), 40);
    EXPECT_EQ(game.Controller->Progress().TotalAdHintsUsed(), 5);
    EXPECT_EQ(keys.GetInt("QLN_AdHintsUsed"), 5);
    EXPECT_FALSE(keys.Dirty());
    merged.AdHintsUsed = 2;
    merged.Chapters = {{"L1_VermilionEaves", true, 35}};
    game.Controller->Progress().ApplyMergedSaveSnapshot(merged);
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(1), 28);
    EXPECT_EQ(game.Controller->Progress().TotalAdHintsUsed(), 5);
}

TEST(Progress, ASyncMergesTheArchiveIntoTheKeys) {
    DataDir dir;
    CloudSavePayloadV2 archive;
    archive.Chapters = {{"L2_TwinArmillary", true, 33}};
    archive.AdHintsUsed = 4;
    WriteArchive(dir, archive);
    GameHarness game({720, 1280}, {}, WithDataDir(dir));
    std::vector<std::pair<bool, std::string>> answers;
    game.Controller->Progress().TriggerCloudSync(
        [&](bool ok, const std::string& m) { answers.emplace_back(ok, m); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].first);
    EXPECT_EQ(answers[0].second, "本机离线存档已安全备份");
    EXPECT_TRUE(game.Controller->Progress().IsLevelCompletedSaved(2));
    EXPECT_EQ(game.Controller->Progress().GetBestStepsSaved(2), 33);
    EXPECT_EQ(game.Controller->Progress().TotalAdHintsUsed(), 4);
    EXPECT_EQ(ReadArchive(dir).Chapters.size(), 6u);

    bool boardHeard = false;
    game.Controller->Progress().FetchLeaderboard(true, [&](const Services::LeaderboardViewModel& vm) {
        boardHeard = true;
        EXPECT_TRUE(vm.IsStepsBoard);
    });
    EXPECT_TRUE(boardHeard);
}

TEST(Progress, WithoutPlatformServicesOnlyTheKeysAreKept) {
    Engine::Engine engine;
    auto& game = engine.GetScene().CreateObject("TangGame").AddComponent<TangGameController>();
    game.Progress().SaveLevelCompleted(2, 30);
    EXPECT_TRUE(game.Progress().IsLevelCompletedSaved(2));
    EXPECT_EQ(game.Progress().GetBestStepsSaved(2), 30);
    const CloudSavePayloadV2 snapshot = game.Progress().BuildCurrentSaveSnapshot();
    EXPECT_EQ(snapshot.Version, 2);
    EXPECT_TRUE(snapshot.Chapters.empty());
    game.Progress().TriggerCloudSync({}); // no callback: nothing at all
    std::vector<std::pair<bool, std::string>> answers;
    game.Progress().TriggerCloudSync([&](bool ok, const std::string& m) { answers.emplace_back(ok, m); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_EQ(answers[0].second, "平台服务未就绪");
    bool heard = false;
    game.Progress().FetchLeaderboard(false, [&](const Services::LeaderboardViewModel& vm) {
        heard = true;
        EXPECT_EQ(vm.BoardTitle, "绮鸾天机总榜");
        EXPECT_EQ(vm.StatusNote, "平台服务未就绪");
        EXPECT_TRUE(vm.Entries.empty());
    });
    EXPECT_TRUE(heard);
}

TEST(Progress, TheTitleStartsTheFirstUnclearedChapter) {
    const struct {
        std::vector<int> Cleared;
        int Expected;
    } cases[] = {{{}, 0}, {{0, 1, 2}, 3}, {{0, 1, 2, 3, 4, 5}, 0}, {{1, 2}, 0}};
    for (const auto& k : cases) {
        GameHarness game;
        for (int chapter : k.Cleared) {
            game.Controller->Progress().SaveLevelCompleted(chapter, 50);
        }
        game.Eng.GetSettings().SetInt("QLN_Clear_9", 1); // not a chapter of this catalog
        game.Controller->StartGameFromTitle();
        EXPECT_EQ(game.Controller->CurrentLevel()->Index, k.Expected);
    }
}

} // namespace
} // namespace Qiluan::Gameplay::Testing

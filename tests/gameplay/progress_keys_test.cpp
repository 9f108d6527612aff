// The progress keys: what counts as cleared, and how best counts only ever improve.
#include "engine/Log.h"
#include "engine/Settings.h"
#include "gameplay/ProgressKeys.h"

#include <gtest/gtest.h>

namespace Qiluan::Gameplay {
namespace {

struct KeysFixture : ::testing::Test {
    Engine::Log Log;
    Engine::Settings Keys{{}, Log};
};

TEST_F(KeysFixture, ClearedMeansExactlyOne) {
    EXPECT_EQ(ClearedKey(3), "QLN_Clear_3");
    EXPECT_EQ(BestStepsKey(5), "QLN_Best_5");
    EXPECT_FALSE(IsLevelCompletedSaved(Keys, 0));
    for (const auto& [value, cleared] : {std::pair{1, true}, {2, false}, {0, false}, {-1, false}}) {
        Keys.SetInt("QLN_Clear_0", value);
        EXPECT_EQ(IsLevelCompletedSaved(Keys, 0), cleared) << value;
    }
    EXPECT_EQ(GetBestStepsSaved(Keys, 4), 0);
}

TEST_F(KeysFixture, AClearOnlyLowersTheBest) {
    RecordClearInKeys(Keys, 3, 18);
    EXPECT_TRUE(IsLevelCompletedSaved(Keys, 3));
    EXPECT_EQ(GetBestStepsSaved(Keys, 3), 18);
    RecordClearInKeys(Keys, 3, 20);
    EXPECT_EQ(GetBestStepsSaved(Keys, 3), 18);
    RecordClearInKeys(Keys, 3, 17);
    EXPECT_EQ(GetBestStepsSaved(Keys, 3), 17);
    // A stored 0 means "none": any clear sets it.
    Keys.SetInt("QLN_Best_2", 0);
    RecordClearInKeys(Keys, 2, 40);
    EXPECT_EQ(GetBestStepsSaved(Keys, 2), 40);
    // A cleared flag of 2 is repaired to 1 by a clear.
    Keys.SetInt("QLN_Clear_1", 2);
    RecordClearInKeys(Keys, 1, 30);
    EXPECT_TRUE(IsLevelCompletedSaved(Keys, 1));
}

TEST_F(KeysFixture, MergedRecordsOnlyImprove) {
    RecordClearInKeys(Keys, 0, 6);
    ImproveKeys(Keys, 0, false, 0); // an uncleared entry never clears the key
    EXPECT_TRUE(IsLevelCompletedSaved(Keys, 0));
    EXPECT_EQ(GetBestStepsSaved(Keys, 0), 6);
    ImproveKeys(Keys, 0, true, 9); // a worse count is ignored
    EXPECT_EQ(GetBestStepsSaved(Keys, 0), 6);
    ImproveKeys(Keys, 0, true, -3);
    EXPECT_EQ(GetBestStepsSaved(Keys, 0), 6);
    ImproveKeys(Keys, 0, true, 4);
    EXPECT_EQ(GetBestStepsSaved(Keys, 0), 4);
    ImproveKeys(Keys, 2, false, 11); // a count without the flag still counts
    EXPECT_FALSE(IsLevelCompletedSaved(Keys, 2));
    EXPECT_EQ(GetBestStepsSaved(Keys, 2), 11);
    Keys.SetInt("QLN_Best_4", -5); // a negative stored best counts as none
    ImproveKeys(Keys, 4, true, 30);
    EXPECT_EQ(GetBestStepsSaved(Keys, 4), 30);
}

} // namespace
} // namespace Qiluan::Gameplay

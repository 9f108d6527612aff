#include "ServicesTestSupport.h"

#include "engine/Settings.h"
#include "services/SaveKeys.h"

using namespace Qiluan::Services;
using namespace Qiluan::Services::Testing;
using Qiluan::Engine::Settings;

TEST(SaveKeys, NamesAndTheExactlyOneRule) {
    CapturedLog log;
    Settings s({}, log.log);
    EXPECT_EQ(ClearKey(3), "QLN_Clear_3");
    EXPECT_EQ(BestKey(0), "QLN_Best_0");
    s.SetInt("QLN_Clear_1", 2);
    s.SetInt("QLN_Clear_2", 1);
    EXPECT_FALSE(IsClearedInKeys(s, 0));
    EXPECT_FALSE(IsClearedInKeys(s, 1));
    EXPECT_TRUE(IsClearedInKeys(s, 2));
}

TEST(SaveKeys, RecordingAClearOnlyLowersTheBest) {
    CapturedLog log;
    Settings s({}, log.log);
    RecordClearInKeys(s, 3, 18);
    RecordClearInKeys(s, 3, 20);
    EXPECT_EQ(BestStepsInKeys(s, 3), 18);
    RecordClearInKeys(s, 3, 15);
    EXPECT_EQ(BestStepsInKeys(s, 3), 15);
    EXPECT_TRUE(IsClearedInKeys(s, 3));
}

TEST(SaveKeys, ApplyingAMergeRaisesOnlyAndIgnoresUnknownChapters) {
    CapturedLog log;
    Settings s({}, log.log);
    const auto levels = SixChapters();
    s.SetInt("QLN_Clear_1", 1);
    s.SetInt("QLN_Best_1", 9);
    s.SetInt("QLN_Best_2", 30);
    s.SetInt(AdHintsUsedKey, 3);
    CloudSavePayloadV2 merged;
    merged.AdHintsUsed = 5;
    merged.Chapters = {{"L1_A", false, 12}, {"L2_B", true, 25}, {"L3_C", false, 0}, {"ZZ_Unknown", true, 1}};
    ApplyMergedToKeys(s, merged, levels);
    EXPECT_TRUE(IsClearedInKeys(s, 1));  // never reset to not cleared
    EXPECT_EQ(BestStepsInKeys(s, 1), 9); // never raised
    EXPECT_TRUE(IsClearedInKeys(s, 2));
    EXPECT_EQ(BestStepsInKeys(s, 2), 25);
    EXPECT_FALSE(s.HasKey("QLN_Clear_3"));
    EXPECT_FALSE(s.HasKey("QLN_Best_3"));
    EXPECT_EQ(s.GetInt(AdHintsUsedKey), 5);
    merged.AdHintsUsed = 4;
    ApplyMergedToKeys(s, merged, levels);
    EXPECT_EQ(s.GetInt(AdHintsUsedKey), 5);
}

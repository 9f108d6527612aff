#include "ServicesTestSupport.h"

#include "engine/Settings.h"
#include "services/SaveKeys.h"
#include "services/TapPlatformService.h"

#include <sys/stat.h>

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

TEST(SaveKeys, TwoGamesChangingOneProgressKeySettleOnTheBetterProgress) {
    const struct {
        const char* key;
        int ours, theirs, expected;
    } cases[] = {
        {"QLN_Clear_2", 0, 1, 1},   {"QLN_Clear_2", 1, 0, 1},   {"QLN_Clear_2", 2, 0, 2},
        {"QLN_Clear_2", 2, 1, 1},   {"QLN_Best_2", 0, 27, 27},  {"QLN_Best_2", 27, 0, 27},
        {"QLN_Best_2", 30, 27, 27}, {"QLN_Best_2", 27, 30, 27}, {"QLN_Best_2", -3, 27, 27},
        {"QLN_Best_2", 0, -3, 0},   {AdHintsUsedKey, 3, 5, 5},  {AdHintsUsedKey, 5, 3, 5},
        {"Volume", 3, 5, 3},        {"QLN_Cleared", 0, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MergeProgressKey(c.key, c.ours, c.theirs), c.expected)
            << c.key << " " << c.ours << " " << c.theirs;
    }
}

// The settings file was damaged or lost (set aside at start-up), the archive still knows: the keys learn
// it before the first screen, and the file is written with it at once.
TEST(SaveKeys, AtStartUpTheArchivesProgressReachesTheKeys) {
    const auto levels = SixChapters();
    const std::string archive3 = R"({"chapters":[{"chapterId":"L3_C","cleared":true,"bestSteps":40}]})";
    // How the settings file stands at start-up; each makes it unusable in its own way.
    enum class Kind { None, Text, Directory, Fifo, DevZeroLink };
    const struct {
        const char* name;
        Kind kind;
        std::string settings;
        std::string archive;
        bool cleared3;
        int best3;
        bool persisted; // false: the settings cannot be written there; the session still has the keys
    } cases[] = {
        {"no settings", Kind::None, "", archive3, true, 40, true},
        {"garbage", Kind::Text, "\x01\x02garbage", archive3, true, 40, true},
        {"truncated", Kind::Text, R"({"QLN_Clear_0":1,"QLN_Be)", archive3, true, 40, true},
        {"NUL-filled", Kind::Text, std::string(4096, '\0'), archive3, true, 40, true},
        {"50 MB", Kind::Text, "{\"QLN_Clear_0\":1" + std::string(50u << 20, ' ') + "}", archive3, true, 40,
         true},
        {"deep nesting", Kind::Text, std::string(100000, '[') + std::string(100000, ']'), archive3, true, 40,
         true},
        {"an array", Kind::Text, "[1,2,3]", archive3, true, 40, true},
        {"a bad UTF-8 key", Kind::Text, "{\"QLN_\xff\xfe\":1}", archive3, true, 40, true},
        {"a directory", Kind::Directory, "", archive3, true, 40, false},
        {"a FIFO", Kind::Fifo, "", archive3, true, 40, true},
        {"a link to /dev/zero", Kind::DevZeroLink, "", archive3, true, 40, true},
        {"wrong types", Kind::Text, R"({"QLN_Clear_3":"1","QLN_Best_3":27.0})", archive3, true, 40, true},
        {"a best beyond int costs that field alone", Kind::None, "",
         R"({"chapters":[{"chapterId":"L3_C","cleared":true,"bestSteps":99999999999}]})", true, 0, true},
        {"a best beyond a double too", Kind::None, "",
         R"({"chapters":[{"chapterId":"L3_C","cleared":true,"bestSteps":1e400}]})", true, 0, true},
        {"the clear in a later duplicate", Kind::None, "",
         R"({"chapters":[{"chapterId":"L3_C","cleared":false},{"chapterId":"L3_C","cleared":1,"bestSteps":44}]})",
         true, 44, true},
        {"keys better than the archive stay", Kind::Text, R"({"QLN_Clear_3":1,"QLN_Best_3":31})",
         R"({"chapters":[{"chapterId":"L3_C","cleared":false,"bestSteps":40}]})", true, 31, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CapturedLog log;
        const auto file = dir.Path() / "settings.json";
        switch (c.kind) {
        case Kind::None:
            break;
        case Kind::Text:
            WriteFile(file, c.settings);
            break;
        case Kind::Directory:
            std::filesystem::create_directory(file);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
            break;
        case Kind::DevZeroLink:
            std::filesystem::create_symlink("/dev/zero", file);
            break;
        }
        WriteFile(dir.Path() / LocalSaveFileName, c.archive);
        Qiluan::Engine::Settings keys(file, log.log);
        TapPlatformService svc(log.log, nullptr, std::make_unique<DesktopRewardedVideoBridge>());
        svc.Initialize(TapPlatformConfig{}, dir.Path());
        AdoptArchiveProgress(keys, &svc, levels);
        EXPECT_EQ(IsClearedInKeys(keys, 3), c.cleared3) << c.name;
        EXPECT_EQ(BestStepsInKeys(keys, 3), c.best3) << c.name;
        EXPECT_EQ(keys.Dirty(), !c.persisted) << c.name;
        // Written through: the next start has it from the keys alone.
        if (c.persisted) {
            Qiluan::Engine::Settings again(file, log.log);
            EXPECT_EQ(IsClearedInKeys(again, 3), c.cleared3) << c.name;
            EXPECT_EQ(BestStepsInKeys(again, 3), c.best3) << c.name;
        }
    }
    // Without a platform service only the merge rule is installed.
    CapturedLog log;
    Qiluan::Engine::Settings keys({}, log.log);
    AdoptArchiveProgress(keys, nullptr, levels);
    EXPECT_FALSE(keys.Dirty());
}

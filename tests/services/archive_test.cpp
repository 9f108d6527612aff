#include "ServicesTestSupport.h"

#include "engine/DurableFile.h"
#include "engine/MainThreadQueue.h"
#include "services/CloudSavePayload.h"
#include "services/TapPlatformService.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qiluan::Services;
using namespace Qiluan::Services::Testing;

namespace {

CloudSavePayloadV2 Record(std::vector<ChapterProgressEntry> chapters, int hints = 0, int play = 0,
                          int64_t at = 0) {
    CloudSavePayloadV2 p;
    p.Chapters = std::move(chapters);
    p.AdHintsUsed = hints;
    p.TotalPlaySeconds = play;
    p.UpdatedAtUnix = at;
    return p;
}

struct FakeClock {
    double real = 1000.0;
    int64_t unix = 1'767'000'000;
    ServiceClock Clock() {
        return {[this] { return real; },
                [this] {
                    return unix;
                }};
    }
};

struct ServiceFixture {
    TempDir dir;
    CapturedLog log;
    FakeClock clock;
    TapPlatformService svc{log.log, std::make_shared<Qiluan::Engine::MainThreadQueue>(),
                           std::make_unique<DesktopRewardedVideoBridge>(), clock.Clock()};
    ServiceFixture() { svc.Initialize(TapPlatformConfig{}, dir.Path()); }
    std::filesystem::path File() const { return dir.Path() / LocalSaveFileName; }
};

} // namespace

TEST(CloudSaveMerge, OnlyEverImprovesProgress) {
    struct Case {
        const char* name;
        std::optional<CloudSavePayloadV2> local, remote;
        std::vector<ChapterProgressEntry> expected;
    };
    const Case cases[] = {
        {"cleared beats not cleared",
         Record({{"A", true, 14}}),
         Record({{"A", false, 0}}),
         {{"A", true, 14}}},
        {"not cleared loses either way round",
         Record({{"A", false, 0}}),
         Record({{"A", true, 14}}),
         {{"A", true, 14}}},
        {"best goes down", Record({{"A", true, 14}}), Record({{"A", true, 11}}), {{"A", true, 11}}},
        {"best never goes up", Record({{"A", true, 11}}), Record({{"A", true, 14}}), {{"A", true, 11}}},
        {"0 is none, not a best", Record({{"A", true, 0}}), Record({{"A", true, 11}}), {{"A", true, 11}}},
        {"0 and 0 stay 0", Record({{"A", false, 0}}), Record({{"A", false, 0}}), {{"A", false, 0}}},
        {"negative never overrides", Record({{"A", true, 9}}), Record({{"A", true, -3}}), {{"A", true, 9}}},
        {"unknown remote chapter carried after local ones",
         Record({{"A", true, 5}}),
         Record({{"ZZ_Unknown", true, 3}}),
         {{"A", true, 5}, {"ZZ_Unknown", true, 3}}},
        {"duplicates inside one record fold",
         Record({{"A", false, 9}, {"A", true, 12}, {"B", false, 0}, {"A", false, 7}}),
         std::nullopt,
         {{"A", true, 7}, {"B", false, 0}}},
        {"empty ids are skipped",
         Record({{"", true, 1}, {"A", false, 4}}),
         Record({{"", true, 2}}),
         {{"A", false, 4}}},
        {"missing local", std::nullopt, Record({{"B", true, 8}}), {{"B", true, 8}}},
        {"both missing", std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto merged = MergeSaves(c.local ? &*c.local : nullptr, c.remote ? &*c.remote : nullptr);
        EXPECT_EQ(merged.Chapters, c.expected) << c.name;
        EXPECT_EQ(merged.Version, 2) << c.name;
    }
}

TEST(CloudSaveMerge, CountersTakeTheMaximumAndMissingRecordsCountAsZero) {
    const auto local = Record({}, 3, 100, 50);
    const auto remote = Record({}, 5, 40, 70);
    const auto m = MergeSaves(&local, &remote);
    EXPECT_EQ(m.AdHintsUsed, 5);
    EXPECT_EQ(m.TotalPlaySeconds, 100);
    EXPECT_EQ(m.UpdatedAtUnix, 70);
    const auto none = MergeSaves(nullptr, nullptr);
    EXPECT_EQ(none, CloudSavePayloadV2{});
    const auto negative = Record({}, -4, -1, -9);
    EXPECT_EQ(MergeSaves(&negative, nullptr).AdHintsUsed, 0);
}

TEST(CloudSaveRecord, FindIsOrdinalAndGetOrCreateAppends) {
    CloudSavePayloadV2 p = Record({{"L1_A", true, 3}});
    EXPECT_EQ(p.Find("l1_a"), nullptr);
    EXPECT_EQ(p.Find("L1_A")->BestSteps, 3);
    auto& e = p.GetOrCreate("L2_B");
    EXPECT_EQ(e, (ChapterProgressEntry{"L2_B", false, 0}));
    EXPECT_EQ(p.Chapters.size(), 2u);
    EXPECT_EQ(&p.GetOrCreate("L1_A"), &p.Chapters[0]);
}

TEST(CloudSaveJson, FieldNamesAndOrderAreFixedAndRoundTrip) {
    const auto p = Record({{"L0_TutorialPenglai", true, 9}, {"L1_A", false, 0}}, 2, 61, 1767225600);
    const std::string text = SerializeCloudSavePayload(p);
    const char* order[] = {"\"version\": 2",           "\"updatedAtUnix\": 1767225600",
                           "\"totalPlaySeconds\": 61", "\"adHintsUsed\": 2",
                           "\"chapters\": [",          "\"chapterId\": \"L0_TutorialPenglai\"",
                           "\"cleared\": true",        "\"bestSteps\": 9",
                           "\"chapterId\": \"L1_A\"",  "\"cleared\": false"};
    size_t at = 0;
    for (const char* piece : order) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        at = found;
    }
    EXPECT_NE(text.find('\n'), std::string::npos); // pretty-printed
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark
    auto parsed = ParseCloudSavePayload(text);
    ASSERT_TRUE(parsed.Payload);
    EXPECT_EQ(*parsed.Payload, p);
    EXPECT_TRUE(parsed.FallbackFields.empty());
}

TEST(CloudSaveJson, WrongTypesFallBackFieldByFieldNotAllOrNothing) {
    const auto parsed = ParseCloudSavePayload(R"({
        "version": "two", "updatedAtUnix": 1.5, "totalPlaySeconds": 30, "adHintsUsed": 4, "extra": {"x": 1},
        "chapters": [
            {"chapterId": "L1_A", "cleared": "yes", "bestSteps": 12},
            7,
            null,
            {"chapterId": "L2_B", "cleared": true, "bestSteps": 99999999999},
            {"chapterId": 5, "cleared": true, "bestSteps": 14.0},
            {"cleared": true}
        ]})");
    ASSERT_TRUE(parsed.Payload);
    const auto& p = *parsed.Payload;
    EXPECT_EQ(p.Version, 2);
    EXPECT_EQ(p.UpdatedAtUnix, 0);
    EXPECT_EQ(p.TotalPlaySeconds, 30);
    EXPECT_EQ(p.AdHintsUsed, 4);
    const std::vector<ChapterProgressEntry> expected = {
        {"L1_A", false, 12}, {"L2_B", true, 0}, {"", true, 14}, {"", true, 0}};
    EXPECT_EQ(p.Chapters, expected);
    const std::vector<std::string> fallbacks = {
        "version",     "updatedAtUnix",         "chapters[0].cleared",
        "chapters[1]", "chapters[3].bestSteps", "chapters[4].chapterId"};
    EXPECT_EQ(parsed.FallbackFields, fallbacks);
    // A chapters field that is not a list costs the list only.
    const auto noList = ParseCloudSavePayload(R"({"adHintsUsed": 6, "chapters": {"L1_A": true}})");
    ASSERT_TRUE(noList.Payload);
    EXPECT_EQ(noList.Payload->AdHintsUsed, 6);
    EXPECT_TRUE(noList.Payload->Chapters.empty());
}

TEST(LocalDiskSave, MissingFileOrPathIsNoRecordWithoutAWarning) {
    ServiceFixture f;
    EXPECT_FALSE(f.svc.LoadLocalDiskSave());
    CapturedLog log;
    TapPlatformService noPath(log.log, nullptr, std::make_unique<DesktopRewardedVideoBridge>());
    noPath.Initialize(TapPlatformConfig{}, {});
    EXPECT_FALSE(noPath.LoadLocalDiskSave());
    const auto p = Record({{"A", true, 1}});
    EXPECT_FALSE(noPath.WriteLocalDiskSave(&p));
    EXPECT_TRUE(f.log.warnings.empty());
    EXPECT_TRUE(log.warnings.empty());
}

TEST(LocalDiskSave, BadInputIsSetAsideWithAWarningAndTheGameGoesOn) {
    std::string deep(200000, '[');
    deep += std::string(200000, ']');
    // Valid JSON, 50 MB of it: refused by size before any parsing.
    const std::string huge = "{\"adHintsUsed\": 3" + std::string(50u * 1024 * 1024, ' ') + "}";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", R"({"version": 2, "chapters": [{"chapterId": "L1_A", "clea)"},
        {"binary", std::string("\x00\x9f\xff\x01PK\x03\x04", 8)},
        {"50 MB", huge},
        {"deeply nested", deep},
        {"NaN", R"({"version": 2, "adHintsUsed": NaN})"},
        {"not an object", "[1,2,3]"},
    };
    for (const Case& c : cases) {
        ServiceFixture f;
        WriteFile(f.File(), c.text);
        EXPECT_FALSE(f.svc.LoadLocalDiskSave()) << c.name;
        ASSERT_EQ(f.log.warnings.size(), 1u) << c.name;
        EXPECT_EQ(f.log.warnings[0].rfind("[TapPlatform] Failed reading local disk save: ", 0), 0u) << c.name;
        EXPECT_LT(f.log.warnings[0].size(), 300u) << c.name; // says why, never echoes the file
        // Set aside, byte for byte, and the archive path is free for a fresh file.
        const auto aside = FilesStartingWith(f.dir.Path(), std::string(LocalSaveFileName) + ".damaged-");
        ASSERT_EQ(aside.size(), 1u) << c.name;
        EXPECT_EQ(ReadFile(aside[0]), c.text) << c.name;
        EXPECT_FALSE(std::filesystem::exists(f.File())) << c.name;
        // A sync still succeeds and recreates the file from the keys.
        const auto local = Record({{"L1_A", true, 9}});
        bool answered = false;
        f.svc.SyncCloudSaveAsync(&local, nullptr, [&](bool ok, const std::string&) { answered = ok; });
        EXPECT_TRUE(answered) << c.name;
        const auto again = f.svc.LoadLocalDiskSave();
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->Chapters, local.Chapters) << c.name;
    }
}

TEST(LocalDiskSave, WrongTypesAndDuplicateKeysLoadWhatIsGood) {
    ServiceFixture f;
    WriteFile(f.File(), R"({"version": 2, "adHintsUsed": "5", "adHintsUsed": 5, "totalPlaySeconds": 7,
                           "chapters": [{"chapterId": "L1_A", "cleared": true, "bestSteps": "12"}]})");
    const auto p = f.svc.LoadLocalDiskSave();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->AdHintsUsed, 5); // the later duplicate wins
    EXPECT_EQ(p->TotalPlaySeconds, 7);
    EXPECT_EQ(p->Chapters, (std::vector<ChapterProgressEntry>{{"L1_A", true, 0}}));
    ASSERT_EQ(f.log.warnings.size(), 1u);
    EXPECT_NE(f.log.warnings[0].find("chapters[0].bestSteps"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(f.File())); // readable: nothing set aside
}

TEST(LocalDiskSave, ADirectoryInPlaceOfTheFileIsReportedAndTheSyncSaysItFailed) {
    ServiceFixture f;
    std::filesystem::create_directory(f.File());
    WriteFile(f.File() / "keep.txt", "someone's");
    EXPECT_FALSE(f.svc.LoadLocalDiskSave());
    ASSERT_EQ(f.log.warnings.size(), 1u);
    const auto local = Record({{"L1_A", true, 9}});
    int answers = 0;
    bool ok = true;
    std::string message;
    bool applied = false;
    f.svc.SyncCloudSaveAsync(
        &local, [&](const CloudSavePayloadV2&) { applied = true; },
        [&](bool o, const std::string& m) {
            ++answers;
            ok = o;
            message = m;
        });
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(applied); // the keys still get what the merge found
    EXPECT_EQ(message, Texts::SyncWriteFailed);
    EXPECT_EQ(f.svc.LastSyncMessage(), Texts::SyncWriteFailed);
    EXPECT_EQ(f.svc.LastCloudSyncUnix(), 0);
    EXPECT_EQ(ReadFile(f.File() / "keep.txt"), "someone's");
}

TEST(LocalDiskSave, AReadOnlyDataDirIsReportedAtStartAndEverySyncAnswersFalse) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores directory permissions";
    }
    TempDir dir;
    CapturedLog log;
    const auto data = dir.Path() / "data";
    std::filesystem::create_directory(data);
    WriteFile(data / LocalSaveFileName, SerializeCloudSavePayload(Record({{"L1_A", true, 5}}, 2)));
    ::chmod(data.c_str(), 0555);
    TapPlatformService svc(log.log, nullptr, std::make_unique<DesktopRewardedVideoBridge>());
    svc.Initialize(TapPlatformConfig{}, data);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("not a writable directory"), std::string::npos);
    const auto local = Record({{"L1_A", true, 4}});
    std::vector<bool> answers;
    svc.SyncCloudSaveAsync(&local, nullptr, [&](bool ok, const std::string&) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    ::chmod(data.c_str(), 0755);
    // The old archive is untouched.
    const auto kept = svc.LoadLocalDiskSave();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Chapters[0].BestSteps, 5);
}

TEST(LocalSync, MergesWithTheFileWritesItAndAnswersOnceWithTheTruth) {
    ServiceFixture f;
    const auto onDisk = Record({{"L1_A", true, 11}, {"ZZ_Unknown", true, 2}}, 5, 300, 10);
    ASSERT_TRUE(f.svc.WriteLocalDiskSave(&onDisk));
    EXPECT_TRUE(FilesStartingWith(f.dir.Path(), std::string(LocalSaveFileName) + ".tmp").empty());
    const auto local = Record({{"L1_A", false, 14}, {"L2_B", true, 20}}, 3, 12, 5);
    f.clock.unix = 1'800'000'000;
    std::optional<CloudSavePayloadV2> applied;
    int answers = 0;
    f.svc.SyncCloudSaveAsync(
        &local, [&](const CloudSavePayloadV2& m) { applied = m; },
        [&](bool ok, const std::string& m) {
            ++answers;
            EXPECT_TRUE(ok);
            EXPECT_EQ(m, "本机离线存档已安全备份");
        });
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(applied);
    const std::vector<ChapterProgressEntry> expected = {
        {"L1_A", true, 11}, {"L2_B", true, 20}, {"ZZ_Unknown", true, 2}};
    EXPECT_EQ(applied->Chapters, expected);
    EXPECT_EQ(applied->AdHintsUsed, 5);
    EXPECT_EQ(applied->UpdatedAtUnix, 1'800'000'000);
    EXPECT_EQ(f.svc.LastCloudSyncUnix(), 1'800'000'000);
    EXPECT_EQ(*f.svc.LoadLocalDiskSave(), *applied);
}

TEST(LocalSync, AFailingApplyStillAnswersOnce) {
    ServiceFixture f;
    const auto local = Record({{"L1_A", true, 4}});
    int answers = 0;
    bool ok = true;
    f.svc.SyncCloudSaveAsync(
        &local, [](const CloudSavePayloadV2&) { throw std::runtime_error("apply"); },
        [&](bool o, const std::string&) {
            ++answers;
            ok = o;
        });
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(ok);
}

TEST(LocalSnapshot, FromTheKeyReadersInCatalogOrderWithThisRunsPlayTime) {
    ServiceFixture f;
    const auto levels = SixChapters();
    const struct {
        double elapsed;
        int expected;
    } times[] = {{2.5, 2}, {3.5, 4}, {0.4, 0}, {-5.0, 0}, {61.6, 62}};
    for (const auto& t : times) {
        f.clock.real = 1000.0 + t.elapsed;
        const auto snap = f.svc.BuildLocalSaveSnapshot(
            &levels, [](int i) { return i % 2 == 1; }, [](int i) { return i * 10; }, 7);
        EXPECT_EQ(snap.TotalPlaySeconds, t.expected) << t.elapsed;
        EXPECT_EQ(snap.Version, 2);
        EXPECT_EQ(snap.UpdatedAtUnix, f.clock.unix);
        EXPECT_EQ(snap.AdHintsUsed, 7);
        ASSERT_EQ(snap.Chapters.size(), 6u);
        EXPECT_EQ(snap.Chapters[0], (ChapterProgressEntry{"L0_TutorialPenglai", false, 0}));
        EXPECT_EQ(snap.Chapters[5], (ChapterProgressEntry{"L5_TaijiPalace", true, 50}));
    }
    const auto noReaders = f.svc.BuildLocalSaveSnapshot(&levels, nullptr, nullptr, 0);
    EXPECT_EQ(noReaders.Chapters[3], (ChapterProgressEntry{"L3_C", false, 0}));
    EXPECT_TRUE(f.svc.BuildLocalSaveSnapshot(nullptr, nullptr, nullptr, 1).Chapters.empty());
}

TEST(LocalDiskSave, ADataDirThatIsAFileIsReportedAtStartAndTheSyncSaysItFailed) {
    TempDir dir;
    CapturedLog log;
    const auto notADir = dir.Path() / "data";
    WriteFile(notADir, "a file");
    TapPlatformService svc(log.log, nullptr, std::make_unique<DesktopRewardedVideoBridge>());
    svc.Initialize(TapPlatformConfig{}, notADir);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("not a writable directory"), std::string::npos);
    EXPECT_FALSE(svc.LoadLocalDiskSave());
    const auto local = Record({{"L1_A", true, 4}});
    std::vector<std::pair<bool, std::string>> answers;
    svc.SyncCloudSaveAsync(&local, nullptr,
                           [&](bool ok, const std::string& m) { answers.emplace_back(ok, m); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_EQ(answers[0].second, Texts::SyncWriteFailed);
    EXPECT_EQ(ReadFile(notADir), "a file");
}

namespace {

// An archive file of `n` small foreign chapter entries (an id each) after the real chapter 3's clear,
// compact as another writer would make it: 190,000 of them are just under the read cap.
std::string CrowdedArchive(size_t n) {
    std::string text =
        R"({"version":2,"adHintsUsed":4,"chapters":[{"chapterId":"L3_C","cleared":true,"bestSteps":40})";
    for (size_t i = 0; i < n; ++i) {
        std::string id; // base 36: four characters at most
        for (size_t v = i; id.empty() || v > 0; v /= 36) {
            id += "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
        }
        text += ",{\"chapterId\":\"" + id + "\"}";
    }
    return text + "]}";
}

} // namespace

TEST(CloudSaveJson, ANumberBeyondADoubleCostsItsFieldNotTheFile) {
    const struct {
        const char* text;
        std::vector<std::string> fallbacks;
    } cases[] = {
        {R"({"totalPlaySeconds": 1e400, "chapters": [{"chapterId": "L3_C", "cleared": true, "bestSteps": 40}]})",
         {"totalPlaySeconds"}},
        {R"({"updatedAtUnix": -1e400, "chapters": [{"chapterId": "L3_C", "cleared": true, "bestSteps": 4e999}]})",
         {"updatedAtUnix", "chapters[0].bestSteps"}},
        {R"({"chapters": [{"chapterId": "L3_C", "cleared": true, "bestSteps": 40, "note": "1e400"}, 1e400]})",
         {"chapters[1]"}},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseCloudSavePayload(c.text);
        ASSERT_TRUE(parsed.Payload) << c.text << ": " << parsed.Error;
        ASSERT_FALSE(parsed.Payload->Chapters.empty()) << c.text;
        EXPECT_EQ(parsed.Payload->Chapters[0].ChapterId, "L3_C") << c.text;
        EXPECT_TRUE(parsed.Payload->Chapters[0].Cleared) << c.text;
        EXPECT_EQ(parsed.Payload->TotalPlaySeconds, 0) << c.text;
        EXPECT_EQ(parsed.FallbackFields, c.fallbacks) << c.text;
    }
    EXPECT_EQ(ParseCloudSavePayload(R"({"a": 1e400,})").Error, "not valid JSON");
}

TEST(CloudSaveJson, ClearedReadsZeroAndOneAsFlags) {
    const struct {
        const char* cleared;
        bool expected;
        bool fallback;
    } cases[] = {{"1", true, false},  {"0", false, false},    {"1.0", true, false},  {"2", false, true},
                 {"-1", false, true}, {"\"1\"", false, true}, {"true", true, false}, {"0.5", false, true}};
    for (const auto& c : cases) {
        const std::string text =
            std::string(R"({"version":2,"chapters":[{"chapterId":"L3_PhantomCorridor","cleared":)") +
            c.cleared + R"(,"bestSteps":40}]})";
        const auto parsed = ParseCloudSavePayload(text);
        ASSERT_TRUE(parsed.Payload) << c.cleared;
        EXPECT_EQ(parsed.Payload->Chapters[0].Cleared, c.expected) << c.cleared;
        EXPECT_EQ(parsed.FallbackFields.size(), c.fallback ? 1u : 0u) << c.cleared;
    }
}

TEST(CloudSaveMerge, CarriesAtMost64UnknownChaptersAndNoOverlongIds) {
    const auto levels = SixChapters();
    CloudSavePayloadV2 local;
    for (const auto& l : levels) {
        local.Chapters.push_back({l.Id, false, 0});
    }
    CloudSavePayloadV2 remote;
    remote.Chapters.push_back({std::string(MaxChapterIdBytes + 1, 'L'), true, 1});
    for (int i = 0; i < 200; ++i) {
        remote.Chapters.push_back({"X" + std::to_string(i), true, 1});
    }
    remote.Chapters.push_back({"L5_TaijiPalace", true, 30}); // a known chapter late in the list still counts
    size_t dropped = 0;
    const auto merged = MergeSaves(&local, &remote, &dropped);
    ASSERT_EQ(merged.Chapters.size(), levels.size() + MaxForeignChapters);
    EXPECT_EQ(merged.Chapters[5], (ChapterProgressEntry{"L5_TaijiPalace", true, 30}));
    EXPECT_EQ(merged.Chapters[6].ChapterId, "X0");
    EXPECT_EQ(merged.Chapters.back().ChapterId, "X63");
    EXPECT_EQ(dropped, 1u + 200u - MaxForeignChapters);
    // The next clear merges the catalog's chapters with what was written: nothing new is left out.
    EXPECT_EQ(MergeSaves(&local, &merged, &dropped).Chapters, merged.Chapters);
    EXPECT_EQ(dropped, 0u);
}

TEST(LocalSync, ACrowdedArchiveIsCappedKeptAsideOnceAndNeverRewrittenPastTheReadCap) {
    ServiceFixture f;
    const std::string crowded = CrowdedArchive(190000);
    ASSERT_LT(crowded.size(), MaxArchiveBytes);
    WriteFile(f.File(), crowded);
    const auto levels = SixChapters();
    const auto snapshot = f.svc.BuildLocalSaveSnapshot(
        &levels, [](int i) { return i == 1; }, [](int i) { return i == 1 ? 27 : 0; }, 2);
    std::optional<CloudSavePayloadV2> applied;
    bool ok = false;
    f.svc.SyncCloudSaveAsync(
        &snapshot, [&](const CloudSavePayloadV2& m) { applied = m; },
        [&](bool o, const std::string&) { ok = o; });
    EXPECT_TRUE(ok);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->Chapters.size(), levels.size() + MaxForeignChapters);
    EXPECT_TRUE(applied->Find("L3_C")->Cleared);
    EXPECT_EQ(applied->Find("L1_A")->BestSteps, 27);
    // What the reader takes back is what was written, far under the cap.
    const std::string written = ReadFile(f.File());
    EXPECT_LT(written.size(), 64u * 1024);
    EXPECT_EQ(*f.svc.LoadLocalDiskSave(), *applied);
    // The chapters left out are still in the copy kept aside, byte for byte; a second sync makes no other.
    const auto aside = FilesStartingWith(f.dir.Path(), std::string(LocalSaveFileName) + ".damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), crowded);
    f.svc.SyncCloudSaveAsync(&snapshot, nullptr, nullptr);
    EXPECT_EQ(FilesStartingWith(f.dir.Path(), std::string(LocalSaveFileName) + ".damaged-").size(), 1u);
    // A record the reader would refuse is never written: the old file stays.
    CloudSavePayloadV2 huge;
    huge.Chapters.assign(200000, ChapterProgressEntry{std::string(40, 'y'), true, 1});
    f.log.warnings.clear();
    EXPECT_FALSE(f.svc.WriteLocalDiskSave(&huge));
    ASSERT_EQ(f.log.warnings.size(), 1u);
    EXPECT_NE(f.log.warnings[0].find("would be larger than"), std::string::npos);
    EXPECT_EQ(ReadFile(f.File()), written);
}

TEST(LocalDiskSave, AFileThatNeededFallbacksIsCopiedAsideBeforeItIsRewritten) {
    ServiceFixture f;
    // "cleared": "yes" cannot be read: the clear only a human can recover must survive in a copy.
    const std::string text =
        R"({"version":2,"chapters":[{"chapterId":"L3_C","cleared":"yes","bestSteps":40},{"chapterId":"L4_D","cleared":1,"bestSteps":41}]})";
    WriteFile(f.File(), text);
    const auto loaded = f.svc.LoadLocalDiskSave();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->Find("L4_D")->Cleared); // 1 is a flag, not a fallback
    ASSERT_EQ(f.log.warnings.size(), 1u);
    EXPECT_NE(f.log.warnings[0].find("chapters[0].cleared"), std::string::npos);
    EXPECT_EQ(f.log.warnings[0].find("chapters[1]"), std::string::npos);
    const auto local = Record({{"L1_A", true, 9}});
    f.svc.SyncCloudSaveAsync(&local, nullptr, nullptr);
    const auto aside = FilesStartingWith(f.dir.Path(), std::string(LocalSaveFileName) + ".damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), text);
    const auto again = f.svc.LoadLocalDiskSave();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Find("L4_D")->Cleared);
    EXPECT_TRUE(again->Find("L1_A")->Cleared);
}

// Permission denied (a file of another owner) is injected: as root no chmod makes a file unreadable.
TEST(LocalDiskSave, AnArchiveThatCannotBeReadIsNeverWrittenOver) {
    using Qiluan::Engine::FileStep;
    namespace Faults = Qiluan::Engine::Testing;
    const std::string theirs = SerializeCloudSavePayload(Record({{"L3_C", true, 40}}));
    {
        // Set aside: the clear only it holds is kept, and the sync writes a fresh file.
        ServiceFixture f;
        WriteFile(f.File(), theirs);
        Faults::InjectFileFault(FileStep::Open, LocalSaveFileName, EACCES);
        EXPECT_FALSE(f.svc.LoadLocalDiskSave());
        Faults::ClearFileFaults();
        ASSERT_EQ(f.log.warnings.size(), 1u);
        EXPECT_NE(f.log.warnings[0].find("cannot open: Permission denied; kept as"), std::string::npos)
            << f.log.warnings[0];
        const auto aside = FilesStartingWith(f.dir.Path(), std::string(LocalSaveFileName) + ".damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), theirs);
        const auto local = Record({{"L1_A", true, 9}});
        bool ok = false;
        f.svc.SyncCloudSaveAsync(&local, nullptr, [&](bool o, const std::string&) { ok = o; });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(f.svc.ArchiveProblem().empty());
    }
    {
        // Cannot even be moved: left alone for the session, said once, every sync answers false.
        ServiceFixture f;
        WriteFile(f.File(), theirs);
        Faults::InjectFileFault(FileStep::Open, LocalSaveFileName, EACCES);
        Faults::InjectFileFault(FileStep::SetAside, LocalSaveFileName, EACCES);
        std::vector<bool> answers;
        const auto local = Record({{"L1_A", true, 9}});
        for (int i = 0; i < 2; ++i) {
            f.svc.SyncCloudSaveAsync(&local, nullptr,
                                     [&](bool o, const std::string&) { answers.push_back(o); });
            EXPECT_FALSE(f.svc.WriteLocalDiskSave(&local));
        }
        Faults::ClearFileFaults();
        EXPECT_EQ(answers, (std::vector<bool>{false, false}));
        EXPECT_NE(f.svc.ArchiveProblem().find("the archive is not saved this session"), std::string::npos);
        EXPECT_EQ(f.log.warnings.size(), 1u) << f.log.All(); // the error, once
        EXPECT_EQ(ReadFile(f.File()), theirs);
    }
}

// A writer in a child process is killed with SIGKILL at random moments, again and again; after every kill
// the file on disk must parse and hold the progress of a whole generation, never less than before.
#include "ServicesTestSupport.h"

#include "engine/Settings.h"
#include "services/TapPlatformService.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qiluan::Services;
using namespace Qiluan::Services::Testing;

namespace {

constexpr int Trials = 300;
// Keeps the suite fast on a slow disk: trials stop early past this, but never below MinTrials.
constexpr double BudgetSeconds = 2.0;
constexpr int MinTrials = 60;

// Generation g of the progress: every field moves monotonically with g, so "not less" is checkable and a
// file mixing two generations is caught.
CloudSavePayloadV2 Generation(int g) {
    CloudSavePayloadV2 p;
    p.AdHintsUsed = g;
    p.TotalPlaySeconds = g * 3;
    p.UpdatedAtUnix = 1'767'000'000 + g;
    for (int i = 0; i < 48; ++i) { // a few kilobytes, so a kill often lands inside a write
        p.Chapters.push_back({"L" + std::to_string(i) + "_Chapter", g > i, std::max(1, 100000 - g - i)});
    }
    return p;
}

struct KillStats {
    int trials = 0;
    int midWrite = 0; // kills that left a temporary file behind: the writer died inside a write
    int lastGeneration = 0;
};

// Runs `writeForever(startGeneration, readyFd)` in a child, kills it after a random delay, then calls
// `check(previousGeneration)` which returns the generation found on disk.
template <typename Writer, typename Check>
KillStats KillRepeatedly(const std::filesystem::path& file, Writer writeForever, Check check) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    KillStats stats;
    int generation = check(0);
    const auto start = std::chrono::steady_clock::now();
    for (; stats.trials < Trials; ++stats.trials) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > BudgetSeconds && stats.trials >= MinTrials) {
            break;
        }
        // The child says when it is about to write, so the random delay measures writing time, not the
        // fork's start-up (long under sanitizers).
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            writeForever(generation + 1, ready[1]);
            ::_exit(0);
        }
        EXPECT_GT(child, 0);
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!FilesStartingWith(file.parent_path(), file.filename().string() + ".tmp").empty()) {
            ++stats.midWrite;
        }
        const int found = check(generation);
        if (::testing::Test::HasFailure()) {
            break;
        }
        generation = found;
    }
    stats.lastGeneration = generation;
    return stats;
}

} // namespace

TEST(CrashSafety, TheArchiveSurvivesAWriterKilledAtRandomMoments) {
    TempDir dir;
    CapturedLog log;
    const auto file = dir.Path() / LocalSaveFileName;
    auto makeService = [&] {
        auto svc = std::make_unique<TapPlatformService>(log.log, nullptr,
                                                        std::make_unique<DesktopRewardedVideoBridge>());
        svc->Initialize(TapPlatformConfig{}, dir.Path());
        return svc;
    };
    {
        const auto first = Generation(1);
        ASSERT_TRUE(makeService()->WriteLocalDiskSave(&first));
    }
    const auto stats = KillRepeatedly(
        file,
        [&](int g, int ready) {
            auto svc = makeService();
            (void)!::write(ready, "r", 1);
            for (;; ++g) {
                const auto p = Generation(g);
                svc->WriteLocalDiskSave(&p);
            }
        },
        [&](int previous) {
            const auto parsed = ParseCloudSavePayload(ReadFile(file));
            EXPECT_TRUE(parsed.Payload) << "archive unreadable after a kill";
            if (!parsed.Payload) {
                return previous;
            }
            const int g = parsed.Payload->AdHintsUsed;
            EXPECT_GE(g, previous) << "progress went backwards";
            EXPECT_EQ(*parsed.Payload, Generation(g)) << "a file mixing two writes";
            EXPECT_TRUE(parsed.FallbackFields.empty());
            return g;
        });
    EXPECT_TRUE(log.warnings.empty()) << log.All();
    EXPECT_GE(stats.trials, MinTrials);
    EXPECT_GT(stats.lastGeneration, 1); // the writer did get work done between kills
    std::cout << "[ figures ] archive: " << stats.trials << " kills, " << stats.midWrite
              << " inside a write, last generation " << stats.lastGeneration << "\n";
}

TEST(CrashSafety, TheSettingsFileSurvivesAWriterKilledAtRandomMoments) {
    TempDir dir;
    CapturedLog log;
    const auto file = dir.Path() / "settings.json";
    auto fill = [](Qiluan::Engine::Settings& s, int g) {
        s.SetInt("QLN_AdHintsUsed", g);
        for (int i = 0; i < 6; ++i) {
            s.SetInt("QLN_Clear_" + std::to_string(i), g > i ? 1 : 0);
            s.SetInt("QLN_Best_" + std::to_string(i), 100000 - g - i);
        }
        for (int i = 0; i < 120; ++i) {
            s.SetInt("Pad_" + std::to_string(i), g + i);
        }
    };
    {
        Qiluan::Engine::Settings s(file, log.log);
        fill(s, 1);
        ASSERT_TRUE(s.Flush());
    }
    const auto stats = KillRepeatedly(
        file,
        [&](int g, int ready) {
            Qiluan::Engine::Settings s(file, log.log);
            (void)!::write(ready, "r", 1);
            for (;; ++g) {
                fill(s, g);
                s.Flush();
            }
        },
        [&](int previous) {
            CapturedLog readLog;
            Qiluan::Engine::Settings s(file, readLog.log);
            EXPECT_TRUE(readLog.warnings.empty()) << readLog.All();
            const int g = s.GetInt("QLN_AdHintsUsed", -1);
            EXPECT_GE(g, previous) << "progress went backwards";
            Qiluan::Engine::Settings expected({}, readLog.log);
            fill(expected, g);
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(s.GetInt("QLN_Clear_" + std::to_string(i), -1), g > i ? 1 : 0);
                EXPECT_EQ(s.GetInt("QLN_Best_" + std::to_string(i), -1), 100000 - g - i);
            }
            EXPECT_EQ(s.GetInt("Pad_119", -1), g + 119);
            return g;
        });
    EXPECT_GE(stats.trials, MinTrials);
    EXPECT_GT(stats.lastGeneration, 1);
    std::cout << "[ figures ] settings: " << stats.trials << " kills, " << stats.midWrite
              << " inside a write, last generation " << stats.lastGeneration << "\n";
}

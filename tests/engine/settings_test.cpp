#include "TestSupport.h"

#include "engine/DataDir.h"
#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/Settings.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;
using Qiluan::Engine::Testing::TemporariesOf;

namespace {

// The sink captures this object's address, so it must not be copied or moved while the log is in
// use.
struct CapturedLog {
    Log log{LogLevel::Info};
    std::vector<std::string> warnings;
    CapturedLog() {
        log.SetSink([this](LogLevel level, std::string_view m) {
            if (level == LogLevel::Warning) {
                warnings.emplace_back(m);
            }
        });
    }
};

// Binary mode writes the bytes unchanged, and the stream closes on return, so a store opened next
// reads the whole text.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

} // namespace

TEST(Settings, ValuesSurviveAFlushAndReload) {
    TempDir dir;
    CapturedLog cl;
    const auto file = dir.Path() / "settings.json";
    {
        Settings s(file, cl.log);
        EXPECT_FALSE(s.HasKey("QLN_Clear_0"));
        EXPECT_EQ(s.GetInt("QLN_Clear_0", -7), -7);
        s.SetInt("QLN_Clear_0", 1);
        s.SetInt("QLN_Best_0", 4);
        s.SetInt("QLN_AdHintsUsed", -2147483647 - 1);
        EXPECT_TRUE(s.Dirty());
        ASSERT_TRUE(s.Flush());
        EXPECT_FALSE(s.Dirty());
    }
    EXPECT_EQ(TemporariesOf(file), 0u);
    Settings again(file, cl.log);
    EXPECT_EQ(again.GetInt("QLN_Clear_0"), 1);
    EXPECT_EQ(again.GetInt("QLN_Best_0"), 4);
    EXPECT_EQ(again.GetInt("QLN_AdHintsUsed"), -2147483647 - 1);
    again.DeleteKey("QLN_Best_0");
    EXPECT_FALSE(again.HasKey("QLN_Best_0"));
    EXPECT_TRUE(cl.warnings.empty());
}

TEST(Settings, DamagedFilesStartEmptyWithAWarningAndAreReplacedOnFlush) {
    const std::string damaged[] = {
        "{\"QLN_Clear_0\": 1, \"QLN_Be",           // truncated
        "\x00\x01garbage\xff",                     // binary junk
        "[1, 2, 3]",                               // not an object
        "{\"QLN_Clear_0\": \"yes\"}",              // not an integer
        "{\"QLN_Clear_0\": 1.5}",                  // not an integer
        "{\"QLN_Clear_0\": 99999999999}",          // out of range
        "{\"QLN_Clear_0\": 18446744073709551615}", // past int64: must not wrap to -1
    };
    for (const std::string& text : damaged) {
        TempDir dir;
        CapturedLog cl;
        const auto file = dir.Path() / "settings.json";
        WriteFile(file, text);
        Settings s(file, cl.log);
        EXPECT_FALSE(s.HasKey("QLN_Clear_0")) << text;
        EXPECT_EQ(cl.warnings.size(), 1u) << text;
        s.SetInt("QLN_Clear_0", 3);
        ASSERT_TRUE(s.Flush());
        Settings reloaded(file, cl.log);
        EXPECT_EQ(reloaded.GetInt("QLN_Clear_0"), 3);
        // Still one warning: the flush replaced the damaged text, so the reload has nothing to
        // complain about.
        EXPECT_EQ(cl.warnings.size(), 1u);
    }
}

TEST(Settings, FailedFlushKeepsTheOldFileAndReportsFalse) {
    TempDir dir;
    CapturedLog cl;
    const auto file = dir.Path() / "settings.json";
    {
        Settings s(file, cl.log);
        s.SetInt("a", 1);
        ASSERT_TRUE(s.Flush());
    }
    // A full disk makes the write fail.
    Testing::InjectFileFault(FileStep::CreateTemporary, "settings.json", ENOSPC);
    Settings s(file, cl.log);
    s.SetInt("a", 2);
    EXPECT_FALSE(s.Flush());
    Testing::ClearFileFaults();
    EXPECT_TRUE(s.Dirty());
    EXPECT_FALSE(cl.warnings.empty());
    EXPECT_EQ(Settings(file, cl.log).GetInt("a"), 1);
}

TEST(Settings, EmptyPathStaysInMemory) {
    CapturedLog cl;
    Settings s({}, cl.log);
    s.SetInt("k", 5);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(s.GetInt("k"), 5);
}

TEST(DataDir, SwitchWinsOverEnvironmentWhichWinsOverThePreferenceDirectory) {
    TempDir dir;
    const auto fromSwitch = dir.Path() / "switch";
    const auto fromEnv = dir.Path() / "env";
    const char* old = std::getenv(DataDirEnvVar);
    // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer is only
    // tested for null.
    const std::string saved = old ? old : "";
    ::setenv(DataDirEnvVar, fromEnv.c_str(), 1);
    // EXPECT rather than ASSERT, so a failed check still reaches the restore below.
    EXPECT_EQ(ResolveDataDir(fromSwitch.string()), fromSwitch);
    EXPECT_EQ(ResolveDataDir(""), fromEnv);
    EXPECT_TRUE(std::filesystem::is_directory(fromSwitch)); // created on demand
    EXPECT_TRUE(std::filesystem::is_directory(fromEnv));
    if (old) {
        ::setenv(DataDirEnvVar, saved.c_str(), 1);
    } else {
        ::unsetenv(DataDirEnvVar);
    }
}

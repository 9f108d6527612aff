// Two writers of one settings file (two game processes on one data folder): neither loses the other's keys,
// and a file that cannot be read is never written over.
#include "TestSupport.h"

#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/Settings.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;
using Qiluan::Engine::Testing::TemporariesOf;

namespace {

struct Lines {
    Log log{LogLevel::Info};
    std::vector<std::string> warnings, errors;
    Lines() {
        log.SetSink([this](LogLevel level, std::string_view m) {
            (level == LogLevel::Error ? errors : warnings).emplace_back(m);
        });
    }
};

void Write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<int> KeyIn(const std::filesystem::path& file, const std::string& key) {
    const auto parsed = ParseSettingsText(Read(file));
    const auto it = parsed.Values.find(key);
    return it == parsed.Values.end() ? std::nullopt : std::optional<int>(it->second);
}

} // namespace

// Both processes load the same file, then flush a run of their own keys at the same time, as fast as they
// can: every flush succeeds (no shared temporary file) and the file ends with every key of both (each
// flush merges with the other's last one under the lock).
TEST(SettingsShared, TwoProcessesFlushingAtOnceKeepEachOthersKeys) {
    TempDir dir;
    const auto file = dir.Path() / "settings.json";
    Write(file, R"({"shared": 1})");
    constexpr int Writers = 2, Rounds = 60;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            Lines lines;
            Settings s(file, lines.log);
            char byte = 0;
            (void)!::read(go[0], &byte, 1); // both hold the same start before either writes
            int failed = 0;
            for (int i = 0; i < Rounds; ++i) {
                s.SetInt("w" + std::to_string(w) + "_" + std::to_string(i), i);
                failed += s.Flush() ? 0 : 1;
            }
            ::_exit(failed == 0 && lines.warnings.empty() ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]); // end of file: both start
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a flush failed or warned";
    }
    const auto parsed = ParseSettingsText(Read(file));
    EXPECT_EQ(parsed.Values.size(), 1u + Writers * Rounds);
    EXPECT_EQ(KeyIn(file, "shared"), 1);
    for (int w = 0; w < Writers; ++w) {
        for (int i = 0; i < Rounds; ++i) {
            EXPECT_EQ(KeyIn(file, "w" + std::to_string(w) + "_" + std::to_string(i)), i) << w << " " << i;
        }
    }
    EXPECT_EQ(TemporariesOf(file), 0u);
}

// What the other writer changed is taken, what only we changed is ours (a delete too), and a key both
// changed goes through the merge rule: the default keeps ours.
TEST(SettingsShared, AFlushMergesKeyByKeyWithWhatTheOtherWriterDid) {
    TempDir dir;
    Lines lines;
    const auto file = dir.Path() / "settings.json";
    Write(file, R"({"same": 1, "theirs": 1, "ours": 1, "both": 1, "weDelete": 1, "theyDelete": 1})");
    struct Case {
        const char* name;
        std::optional<std::function<int(std::string_view, int, int)>> rule;
        int both;
    };
    const Case cases[] = {{"default rule", std::nullopt, 20},
                          {"larger wins", [](std::string_view, int a, int b) { return std::max(a, b); }, 30}};
    for (const Case& c : cases) {
        Write(file, R"({"same": 1, "theirs": 1, "ours": 1, "both": 1, "weDelete": 1, "theyDelete": 1})");
        Settings s(file, lines.log);
        if (c.rule) {
            s.SetMergeRule(*c.rule);
        }
        s.SetInt("ours", 2);
        s.SetInt("both", 20);
        s.DeleteKey("weDelete");
        s.SetInt("mine", 5);
        // The other process writes in between.
        Write(file, R"({"same": 1, "theirs": 3, "ours": 1, "both": 30, "weDelete": 1, "added": 4})");
        ASSERT_TRUE(s.Flush()) << c.name;
        const std::map<std::string, int, std::less<>> expected = {
            {"same", 1}, {"theirs", 3}, {"ours", 2}, {"both", c.both}, {"added", 4}, {"mine", 5}};
        EXPECT_EQ(ParseSettingsText(Read(file)).Values, expected) << c.name;
        // The store sees the merged keys too.
        EXPECT_EQ(s.GetInt("theirs"), 3) << c.name;
        EXPECT_FALSE(s.HasKey("theyDelete")) << c.name;
        EXPECT_FALSE(s.HasKey("weDelete")) << c.name;
    }
    EXPECT_TRUE(lines.warnings.empty());
}

// Permission denied (a file of another owner) cannot be made by chmod when the tests run as root, so the
// failed open is injected. Set aside when the folder allows it; otherwise left alone for the session, said
// once as an error.
TEST(SettingsShared, AFileThatCannotBeReadIsNeverWrittenOver) {
    TempDir dir;
    const auto file = dir.Path() / "settings.json";
    const std::string theirs = R"({"QLN_Clear_3": 1})";
    {
        Write(file, theirs);
        Lines lines;
        Testing::InjectFileFault(FileStep::Open, "settings.json", EACCES);
        Settings s(file, lines.log);
        Testing::ClearFileFaults();
        ASSERT_EQ(lines.warnings.size(), 1u);
        EXPECT_NE(lines.warnings[0].find("cannot open: Permission denied"), std::string::npos)
            << lines.warnings[0];
        EXPECT_NE(lines.warnings[0].find("kept as settings.json.damaged-"), std::string::npos)
            << lines.warnings[0];
        EXPECT_TRUE(s.SaveProblem().empty());
        s.SetInt("QLN_Clear_1", 1);
        EXPECT_TRUE(s.Flush());
        std::vector<std::string> aside;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
            if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) {
                aside.push_back(Read(e.path()));
            }
        }
        EXPECT_EQ(aside, std::vector<std::string>{theirs});
        EXPECT_EQ(KeyIn(file, "QLN_Clear_1"), 1);
    }
    std::filesystem::remove_all(dir.Path());
    std::filesystem::create_directories(dir.Path());
    {
        Write(file, theirs);
        Lines lines;
        Testing::InjectFileFault(FileStep::Open, "settings.json", EACCES);
        Testing::InjectFileFault(FileStep::SetAside, "settings.json", EACCES);
        Settings s(file, lines.log);
        Testing::ClearFileFaults();
        ASSERT_EQ(lines.errors.size(), 1u);
        EXPECT_NE(lines.errors[0].find("settings are not saved this session"), std::string::npos);
        EXPECT_FALSE(s.SaveProblem().empty());
        s.SetInt("QLN_Clear_1", 1);
        EXPECT_FALSE(s.Flush());
        EXPECT_FALSE(s.Flush());
        EXPECT_EQ(lines.errors.size(), 1u) << "said once";
        EXPECT_EQ(Read(file), theirs);
        EXPECT_EQ(s.GetInt("QLN_Clear_1"), 1) << "the session still plays with its keys";
    }
    {
        // Unreadable only later (another owner took it over meanwhile): set aside before the write.
        Write(file, R"({"a": 1})");
        Lines lines;
        Settings s(file, lines.log);
        s.SetInt("b", 2);
        Write(file, theirs);
        Testing::InjectFileFault(FileStep::Open, "settings.json", EACCES);
        Testing::InjectFileFault(FileStep::SetAside, "settings.json", EACCES);
        EXPECT_FALSE(s.Flush());
        Testing::ClearFileFaults();
        EXPECT_EQ(Read(file), theirs);
        EXPECT_EQ(lines.errors.size(), 1u);
    }
}

// One number too large for a double costs its key, not the file.
TEST(SettingsShared, ANumberBeyondADoubleCostsOnlyItsKey) {
    const struct {
        std::string text;
        std::vector<std::string> dropped;
    } cases[] = {
        {R"({"QLN_Best_1":27,"QLN_Clear_1":1,"QLN_Unused":1e400})", {"QLN_Unused"}},
        {R"({"QLN_Best_1":27,"QLN_Clear_1":1,"a":-1e400,"b":[1E+999],"c":"1e400"})", {"a", "b", "c"}},
        {"{\"QLN_Best_1\":27,\"QLN_Clear_1\":1,\"d\":1" + std::string(400, '0') + "}", {"d"}},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseSettingsText(c.text);
        ASSERT_TRUE(parsed.IsObject) << c.text;
        EXPECT_EQ(parsed.Values.at("QLN_Best_1"), 27) << c.text;
        EXPECT_EQ(parsed.Values.at("QLN_Clear_1"), 1) << c.text;
        EXPECT_EQ(parsed.Dropped, c.dropped) << c.text;
    }
    // Still not JSON: bad for another reason than the number.
    EXPECT_FALSE(ParseSettingsText(R"({"a":1e400,})").IsObject);
    EXPECT_FALSE(ParseSettingsText(R"({"a":1e400)").IsObject);
}

// A writer killed between creating its temporary file and renaming it leaves the file behind; the next
// write removes those of processes that are gone, and never one of a process still running.
TEST(SettingsShared, TemporaryFilesOfDeadWritersAreRemoved) {
    TempDir dir;
    const auto file = dir.Path() / "left.json";
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0); // gone, its pid not reused this soon
    const auto dead = dir.Path() / ("left.json.tmp-" + std::to_string(child) + "-3");
    const auto alive = dir.Path() / ("left.json.tmp-" + std::to_string(::getppid()) + "-0");
    const auto foreign = dir.Path() / "left.json.tmp-notapid";
    for (const auto& p : {dead, alive, foreign}) {
        Write(p, "partial");
    }
    ASSERT_TRUE(WriteFileDurably(file, "whole"));
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(alive));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_EQ(Read(file), "whole");
}

// A store that was read from a file near the size cap is never written back larger than its reader takes.
TEST(SettingsShared, AFlushNeverWritesWhatTheReaderWouldRefuse) {
    TempDir dir;
    Lines lines;
    const auto file = dir.Path() / "settings.json";
    std::string text = "{";
    for (int i = 0; text.size() < Settings::MaxFileBytes - 64; ++i) {
        text += (i ? ",\"" : "\"") + std::to_string(i) + "\":1";
    }
    text += "}";
    Write(file, text);
    Settings s(file, lines.log);
    s.SetInt("0", 2);
    ASSERT_TRUE(s.Flush());
    EXPECT_LE(std::filesystem::file_size(file), Settings::MaxFileBytes);
    EXPECT_EQ(Settings(file, lines.log).GetInt("0"), 2);
    for (int i = 0; i < 100; ++i) {
        s.SetInt("more_keys_" + std::to_string(i), i);
    }
    const std::string before = Read(file);
    EXPECT_FALSE(s.Flush());
    EXPECT_NE(lines.warnings.back().find("would be larger than"), std::string::npos);
    EXPECT_EQ(Read(file), before);
}

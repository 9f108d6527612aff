// The settings store under damage: good keys survive a bad value, a damaged file is kept aside, nothing is
// rewritten without a change, and only bounded regular files are read.
#include "TestSupport.h"

#include "engine/App.h"
#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Settings.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;
using Qiluan::Engine::Testing::TemporariesOf;

namespace {

struct Warnings {
    Log log{LogLevel::Info};
    std::vector<std::string> lines;
    Warnings() {
        log.SetSink([this](LogLevel level, std::string_view m) {
            if (level == LogLevel::Warning) {
                lines.emplace_back(m);
            }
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

std::vector<std::filesystem::path> Aside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
        if (e.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0) {
            out.push_back(e.path());
        }
    }
    return out;
}

} // namespace

TEST(SettingsDamage, OneWrongValueCostsOnlyThatKeyAndTheDamagedFileIsKept) {
    const std::string texts[] = {
        R"({"a":"1","QLN_AdHintsUsed":3})",
        R"({"QLN_AdHintsUsed":3,"b":1.5,"c":null,"d":[1],"e":99999999999,"f":18446744073709551615})",
    };
    for (const auto& text : texts) {
        TempDir dir;
        Warnings w;
        const auto file = dir.Path() / "settings.json";
        Write(file, text);
        Settings s(file, w.log);
        EXPECT_EQ(s.GetInt("QLN_AdHintsUsed"), 3) << text;
        EXPECT_FALSE(s.HasKey("a"));
        ASSERT_EQ(w.lines.size(), 1u) << text;
        EXPECT_NE(w.lines[0].find("kept the other 1 key"), std::string::npos) << w.lines[0];
        const auto aside = Aside(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Read(aside[0]), text);
        // Until the next flush the original stays where it was: a crash now loses nothing.
        EXPECT_EQ(Read(file), text);
        EXPECT_TRUE(s.Dirty());
        ASSERT_TRUE(s.Flush());
        Warnings again;
        Settings reloaded(file, again.log);
        EXPECT_EQ(reloaded.GetInt("QLN_AdHintsUsed"), 3);
        EXPECT_TRUE(again.lines.empty());
    }
}

TEST(SettingsDamage, AnUnparsableFileIsMovedAsideNotOverwritten) {
    TempDir dir;
    Warnings w;
    const auto file = dir.Path() / "settings.json";
    const std::string text = "{\"QLN_Clear_0\": 1, \"QLN_Be";
    Write(file, text);
    Settings s(file, w.log);
    EXPECT_FALSE(s.HasKey("QLN_Clear_0"));
    ASSERT_EQ(w.lines.size(), 1u);
    EXPECT_NE(w.lines[0].find("kept as settings.json.damaged-"), std::string::npos) << w.lines[0];
    const auto aside = Aside(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), text);
    s.SetInt("QLN_Clear_0", 1);
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(Read(aside[0]), text); // still there after the new file was written
}

TEST(SettingsDamage, BadInputStartsCleanKeepsTheFileAsideAndTheStoreWorks) {
    const std::string cases[] = {
        "",
        std::string(100000, '[') + std::string(100000, ']'),
        R"({"QLN_Clear_0": NaN})",
        R"({"QLN_Clear_0": 1)",
        std::string("\x89PNG\r\n\x1a\n\0\0", 10),
    };
    for (const auto& text : cases) {
        TempDir dir;
        Warnings w;
        const auto file = dir.Path() / "settings.json";
        Write(file, text);
        Settings s(file, w.log);
        EXPECT_FALSE(s.HasKey("QLN_Clear_0"));
        ASSERT_EQ(w.lines.size(), 1u) << text.substr(0, 20);
        EXPECT_LT(w.lines[0].size(), 300u);
        ASSERT_EQ(Aside(file).size(), 1u);
        EXPECT_EQ(Read(Aside(file)[0]), text);
        s.SetInt("QLN_Clear_0", 1);
        ASSERT_TRUE(s.Flush());
        EXPECT_EQ(Settings(file, w.log).GetInt("QLN_Clear_0"), 1);
    }
    // Duplicate keys: the later one counts, as for any JSON reader.
    TempDir dir;
    Warnings w;
    Write(dir.Path() / "s.json", R"({"QLN_Best_1": 9, "QLN_Best_1": 7})");
    EXPECT_EQ(Settings(dir.Path() / "s.json", w.log).GetInt("QLN_Best_1"), 7);
    EXPECT_TRUE(w.lines.empty());
    // The parse works on bytes alone.
    const auto parsed = ParseSettingsText(R"({"a": 1, "b": "2"})");
    EXPECT_TRUE(parsed.IsObject);
    EXPECT_EQ(parsed.Values.size(), 1u);
    EXPECT_EQ(parsed.Dropped, std::vector<std::string>{"b"});
}

TEST(SettingsDamage, FlushWritesOnlyWhenSomethingChanged) {
    TempDir dir;
    Warnings w;
    const auto file = dir.Path() / "settings.json";
    Write(file, R"({"QLN_Clear_0": 1})");
    Settings s(file, w.log);
    EXPECT_FALSE(s.Dirty());
    // Replace the file behind the store's back: a flush without changes must leave it alone.
    Write(file, R"({"QLN_Clear_0": 1, "marker": 7})");
    EXPECT_TRUE(s.Flush());
    EXPECT_NE(Read(file).find("marker"), std::string::npos);
    s.SetInt("QLN_Clear_0", 1); // same value: still no change
    EXPECT_FALSE(s.Dirty());
    s.SetInt("QLN_Clear_0", 0);
    EXPECT_TRUE(s.Flush());
    // The other writer's key survives our write, and the store now holds it too.
    EXPECT_NE(Read(file).find("marker"), std::string::npos);
    EXPECT_NE(Read(file).find("\"QLN_Clear_0\": 0"), std::string::npos);
    EXPECT_EQ(s.GetInt("marker"), 7);
}

TEST(SettingsDamage, OnlyBoundedRegularFilesAreRead) {
    TempDir dir;
    {
        // A directory in place of the file: reported, never moved or emptied; flushing fails honestly.
        Warnings w;
        const auto file = dir.Path() / "dir.json";
        std::filesystem::create_directory(file);
        Write(file / "keep", "x");
        Settings s(file, w.log);
        EXPECT_EQ(w.lines.size(), 1u);
        s.SetInt("k", 1);
        EXPECT_FALSE(s.Flush());
        EXPECT_EQ(Read(file / "keep"), "x");
    }
    {
        // /dev/zero behind a symlink would otherwise be read until memory ran out.
        Warnings w;
        const auto file = dir.Path() / "zero.json";
        std::filesystem::create_symlink("/dev/zero", file);
        Settings s(file, w.log);
        EXPECT_EQ(w.lines.size(), 1u);
        EXPECT_NE(w.lines[0].find("not a regular file"), std::string::npos);
    }
    {
        Warnings w;
        const auto file = dir.Path() / "fifo.json";
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        Settings s(file, w.log); // must not block on the open
        EXPECT_EQ(w.lines.size(), 1u);
    }
    {
        Warnings w;
        const auto file = dir.Path() / "big.json";
        Write(file, "{\"a\": 1, \"pad\": \"" + std::string(Settings::MaxFileBytes, 'x') + "\"}");
        Settings s(file, w.log);
        EXPECT_FALSE(s.HasKey("a"));
        EXPECT_EQ(w.lines.size(), 1u);
        EXPECT_EQ(Aside(file).size(), 1u); // too big to be ours: kept aside, not overwritten
    }
}

TEST(DurableFile, ReplacesWholeFilesAndLeavesTheOldOneOnFailure) {
    TempDir dir;
    const auto file = dir.Path() / "sub" / "deeper" / "a.json";
    std::string error;
    ASSERT_TRUE(WriteFileDurably(file, "one", &error)) << error;
    EXPECT_EQ(Read(file), "one");
    ASSERT_TRUE(WriteFileDurably(file, "two"));
    EXPECT_EQ(Read(file), "two");
    EXPECT_EQ(TemporariesOf(file), 0u);
    for (const FileStep step : {FileStep::CreateTemporary, FileStep::Rename}) {
        Testing::InjectFileFault(step, "a.json", ENOSPC);
        EXPECT_FALSE(WriteFileDurably(file, "three", &error));
        Testing::ClearFileFaults();
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_EQ(Read(file), "two");
        EXPECT_EQ(TemporariesOf(file), 0u);
    }
    const auto r = ReadRegularFile(file, 3);
    EXPECT_EQ(r.Status, ReadStatus::Ok);
    EXPECT_EQ(r.Bytes, "two");
    EXPECT_EQ(ReadRegularFile(file, 2).Status, ReadStatus::TooLarge);
    EXPECT_EQ(ReadRegularFile(dir.Path() / "none", 2).Status, ReadStatus::Missing);
}

TEST(MainThreadQueue, WorkFromManyThreadsRunsOnlyAtDrainInPostingOrderPerThread) {
    MainThreadQueue q;
    constexpr int Threads = 4, PerThread = 2000;
    std::vector<std::vector<int>> seen(Threads);
    std::atomic<int> ranOffMain{0};
    const auto mainId = std::this_thread::get_id();
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                q.Post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) {
                        ++ranOffMain;
                    }
                    seen[t].push_back(i);
                });
            }
        });
    }
    size_t ran = 0;
    while (ran < Threads * PerThread) {
        ran += q.Drain(); // drains while the posters are still busy
    }
    for (auto& p : posters) {
        p.join();
    }
    ran += q.Drain();
    EXPECT_EQ(ran, static_cast<size_t>(Threads * PerThread));
    EXPECT_EQ(ranOffMain.load(), 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(PerThread));
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    }
}

TEST(MainThreadQueue, WorkPostedDuringADrainWaitsForTheNextOne) {
    MainThreadQueue q;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        q.Post(again);
    };
    q.Post(again);
    EXPECT_EQ(q.Drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(q.Pending(), 1u);
    EXPECT_EQ(q.Drain(), 1u);
    EXPECT_EQ(runs, 2);
}

TEST(MainThreadQueue, TheEngineOwnsOneAndSharesItWeakly) {
    std::weak_ptr<MainThreadQueue> weak;
    {
        Engine engine(Qiluan::Engine::Testing::HeadlessConfig());
        weak = engine.MainThreadHandle();
        EXPECT_EQ(&engine.MainThread(), weak.lock().get());
    }
    EXPECT_TRUE(weak.expired()); // a late poster finds nobody, instead of a dead queue
}

TEST(MainThreadQueue, TheAppDrainsItOncePerFrameBeforeComponentUpdates) {
    TempDir dir;
    AppConfig cfg;
    cfg.Backend = RenderBackend::Null;
    cfg.DataDir = dir.Path().string();
    cfg.FixedDeltaTime = 1.0 / 60.0;
    App app(cfg);
    ASSERT_TRUE(app.Ok()) << app.Error();
    std::vector<int64_t> ranInFrame;
    std::thread poster([&] {
        app.GetEngine().MainThread().Post(
            [&] { ranInFrame.push_back(app.GetEngine().GetTime().FrameCount); });
    });
    poster.join();
    EXPECT_TRUE(ranInFrame.empty());
    app.RunFrame();
    app.RunFrame();
    ASSERT_EQ(ranInFrame.size(), 1u);
}

#include "tests/support/TempDir.h"

#include "core/DistanceTable.h"
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"
#include "core/TangLevelCatalog.h"
#include "engine/Log.h"
#include "gameplay/ResumeRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Qiluan;
using namespace Qiluan::Gameplay;
using Qiluan::TestSupport::TempDir;

namespace {

struct CollectingLog {
    Engine::Log Log{Engine::LogLevel::Warning};
    std::vector<std::string> Lines;
    CollectingLog() {
        Log.SetSink([this](Engine::LogLevel, std::string_view line) { Lines.emplace_back(line); });
    }
};

const ResumeRecord Sample{"L2_VermilionEaves", Core::PuzzleState(0x00000a1b2c030405ull), 17, 2};

} // namespace

TEST(ResumeRecord, RoundTripsEveryFieldAtItsLimits) {
    const ResumeRecord cases[] = {
        Sample,
        {"L0_TutorialPenglai", Core::PuzzleState(0), 0, 0},
        {"A", Core::PuzzleState(~uint64_t{0}), MaxResumeMoves, MaxResumeHintSteps},
    };
    for (const ResumeRecord& r : cases) {
        std::string why;
        const auto back = ParseResumeRecord(SerializeResumeRecord(r), &why);
        ASSERT_TRUE(back.has_value()) << why;
        EXPECT_EQ(*back, r);
    }
}

// Whatever the file holds, the parse either gives the record written or nothing with a reason.
TEST(ResumeRecord, DamagedBytesAreRefusedWithAReason) {
    const std::string good = SerializeResumeRecord(Sample);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Rewrites a field and recomputes nothing: the checksum catches it.
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    };
    std::string flipped = good;
    flipped[good.find("state ") + 8] ^= 0x01;
    std::string crlf;
    for (char c : good) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const Case cases[] = {
        {"empty", "", "expected 6 lines"},
        {"cut short", good.substr(0, good.size() - 5), "cut short"},
        {"one line lost", good.substr(good.find('\n') + 1), "expected 6 lines"},
        {"a bit flipped", flipped, "checksum"},
        {"moves edited by hand", replaced("moves 17", "moves 18"), "checksum"},
        {"another version", replaced("qiluan-resume 1", "qiluan-resume 2"), "version"},
        {"windows line ends", crlf, "version"},
        {"a line added", good + "extra 1\n", "expected 6 lines"},
        {"zeros", std::string(64, '\0'), "cut short"},
        {"too large", std::string(MaxResumeBytes + 1, '\n'), "too large"},
        {"no checksum", replaced("check ", "chick "), "checksum line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string why;
        EXPECT_FALSE(ParseResumeRecord(c.Bytes, &why).has_value());
        EXPECT_NE(why.find(c.Reason), std::string::npos) << why;
    }
}

// Fields that pass the checksum are still read strictly (a record written by a faulty build, or forged).
TEST(ResumeRecord, FieldsAreReadStrictlyEvenWithAGoodChecksum) {
    auto withBody = [](const std::string& chapter, const std::string& state, const std::string& moves,
                       const std::string& hints) {
        // The serializer's own checksum over a hand-made body: take a record, then swap lines in.
        std::string body = "qiluan-resume 1\nchapter " + chapter + "\nstate " + state + "\nmoves " + moves +
                           "\nhints " + hints + "\n";
        uint64_t h = 0xcbf29ce484222325ull;
        for (char c : body) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
        char sum[17];
        std::snprintf(sum, sizeof(sum), "%016llx", static_cast<unsigned long long>(h));
        return body + "check " + sum + "\n";
    };
    ASSERT_TRUE(ParseResumeRecord(withBody("L1_X", "0000000000000001", "3", "0")).has_value());
    const std::string bad[] = {
        withBody("", "0000000000000001", "3", "0"),
        withBody("L1 X", "0000000000000001", "3", "0"),
        withBody("../etc", "0000000000000001", "3", "0"),
        withBody("L1_X", "1", "3", "0"),
        withBody("L1_X", "000000000000000G", "3", "0"),
        withBody("L1_X", "0000000000000001", "-3", "0"),
        withBody("L1_X", "0000000000000001", "03", "0"),
        withBody("L1_X", "0000000000000001", "3x", "0"),
        withBody("L1_X", "0000000000000001", "99999999", "0"),
        withBody("L1_X", "0000000000000001", "3", "10001"),
        withBody("L1_X", "0000000000000001", "3", ""),
    };
    for (const std::string& bytes : bad) {
        std::string why;
        EXPECT_FALSE(ParseResumeRecord(bytes, &why).has_value()) << bytes;
        EXPECT_FALSE(why.empty());
    }
}

// A record fits only its own chapter and only a state the chapter's rules reach (per its distance table).
TEST(ResumeRecord, FitsOnlyItsChapterAndAStateTheChapterReaches) {
    const std::vector<Core::LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    const Core::LevelDefinition& level = levels[1];
    level.RebuildIndices();
    const Core::DistanceTable table = Core::DistanceTable::Build(level);
    auto reachable = [&](Core::PuzzleState s) {
        return table.Contains(s) && table.DistanceToGoal(s) != 0;
    };

    const Core::PuzzleState start = Core::PuzzleState::CreateInitial(level);
    // A few moves in: the first mechanism step of the shortest solution.
    Core::PuzzleState moved = start;
    for (int i = 0; i < 6; ++i) {
        const auto step = table.NextStep(moved);
        ASSERT_TRUE(step.has_value());
        if (step->Kind == Core::SolverActionKind::OperateMechanism) {
            const Core::MoveResult turned =
                Core::ApplyMove(level, moved, Core::Move::Operate(step->TargetId, step->Delta));
            ASSERT_TRUE(turned.Ok()) << turned.Reason();
            moved = turned.After;
        } else {
            moved = Core::PuzzleGraphEngine::ApplyArrivalTrigger(level, moved.WithPlayer(step->TargetId),
                                                                 step->TargetId);
        }
    }
    ASSERT_NE(moved, start);

    struct Case {
        const char* Name;
        ResumeRecord Record;
        bool Fits;
    };
    const Case cases[] = {
        {"the start", {level.Id, start, 0, 0}, true},
        {"six moves in", {level.Id, moved, 6, 1}, true},
        {"another chapter", {levels[2].Id, moved, 6, 0}, false},
        {"on a tile that does not exist", {level.Id, start.WithPlayer(250), 3, 0}, false},
        {"every altar lit at the start", {level.Id, start.WithAltarSealMask(0xFF), 3, 0}, false},
        {"a mechanism at a state it never takes", {level.Id, start.WithMechState(7, 7), 3, 0}, false},
        {"negative moves", {level.Id, start, -1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string why = CheckResumeFits(c.Record, level, reachable);
        EXPECT_EQ(why.empty(), c.Fits) << why;
    }
}

TEST(ResumeStore, WritesLoadsAndDropsTheRecord) {
    TempDir dir;
    CollectingLog log;
    ResumeStore store(dir.Path(), log.Log);
    EXPECT_FALSE(store.Load().has_value()) << "no file yet";
    EXPECT_TRUE(log.Lines.empty()) << "a missing record is no fault";

    ASSERT_TRUE(store.Write(Sample));
    EXPECT_EQ(store.Load(), std::optional<ResumeRecord>(Sample));
    ResumeRecord later = Sample;
    later.MoveCount = 18;
    ASSERT_TRUE(store.Write(later));
    // Another store on the same directory (the next run of the game) finds the latest.
    EXPECT_EQ(ResumeStore(dir.Path(), log.Log).Load(), std::optional<ResumeRecord>(later));
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "a temporary file is left";
    }

    store.Drop();
    EXPECT_FALSE(std::filesystem::exists(store.Path()));
    EXPECT_FALSE(store.Load().has_value());
    store.Drop(); // nothing to drop
    ASSERT_TRUE(store.Write(later));
    EXPECT_TRUE(std::filesystem::exists(store.Path()));
    EXPECT_TRUE(log.Lines.empty());

    // Without a data directory nothing is written or found, silently.
    ResumeStore none({}, log.Log);
    EXPECT_FALSE(none.Write(Sample));
    EXPECT_FALSE(none.Load().has_value());
    none.Drop();
    EXPECT_TRUE(log.Lines.empty());
}

// A damaged or misplaced file is ignored with one warning, and the next write replaces it. A damaged file
// of ours is first set aside (kept whole under another name, as the settings and the archive are).
TEST(ResumeStore, DamagedFilesAreIgnoredWithAWarning) {
    struct Case {
        std::string Bytes;
        std::string Why;
    };
    const Case cases[] = {
        {SerializeResumeRecord(Sample).substr(0, 30), "cut short (the last line has no end)"},
        {std::string(MaxResumeBytes + 1, 'x'), "larger than"},
        {std::string("\0\1\2garbage\n", 11), ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        CollectingLog log;
        ResumeStore store(dir.Path(), log.Log);
        std::ofstream(store.Path(), std::ios::binary) << c.Bytes;
        EXPECT_FALSE(store.Load().has_value());
        ASSERT_EQ(log.Lines.size(), 1u);
        const std::string& line = log.Lines[0];
        EXPECT_EQ(line.rfind("[Resume] Ignored the saved attempt: " + c.Why, 0), 0u) << line;
        const std::string kept = std::string("; kept as ") + ResumeFileName + ".damaged-";
        ASSERT_NE(line.find(kept), std::string::npos) << line;
        const std::filesystem::path aside = dir.Path() / line.substr(line.find(kept) + 10);
        std::ifstream in(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.Bytes) << aside;
        EXPECT_FALSE(std::filesystem::exists(store.Path()));
        ASSERT_TRUE(store.Write(Sample));
        EXPECT_EQ(store.Load(), std::optional<ResumeRecord>(Sample));
    }

    // A directory where the file should be: refused on reading, left alone by a drop, a write fails.
    TempDir other;
    CollectingLog log;
    ResumeStore blocked(other.Path(), log.Log);
    std::filesystem::create_directories(blocked.Path());
    log.Lines.clear();
    EXPECT_FALSE(blocked.Load().has_value());
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_NE(log.Lines[0].find("not a regular file"), std::string::npos) << log.Lines[0];
    blocked.Drop();
    EXPECT_TRUE(std::filesystem::is_directory(blocked.Path()));
    EXPECT_FALSE(blocked.Write(Sample));
    EXPECT_NE(log.Lines.back().find("[Resume] Failed writing"), std::string::npos);
}

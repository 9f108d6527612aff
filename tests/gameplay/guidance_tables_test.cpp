// Guidance from anywhere: the exact next step and remaining count from the chapters' distance tables, built
// off the game thread, and the bounded search that answers until a table is ready.
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleMoveGenerator.h"
#include "core/TangLevelCatalog.h"
#include "gameplay/ChapterDistanceTables.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <unordered_set>

namespace Qiluan::Gameplay {
namespace {

using Core::DistanceTable;
using Core::LevelDefinition;
using Core::PuzzleGraphEngine;
using Core::PuzzleState;
using Core::SolverActionKind;

// Every state a player can reach from the chapter's start, by the solver's moves and by stopping on plain
// tiles, in breadth-first order.
std::vector<PuzzleState> ReachableStates(const LevelDefinition& level) {
    level.RebuildIndices();
    Core::PuzzleMoveGenerator generator(level);
    const PuzzleState start = PuzzleState::CreateInitial(level);
    std::vector<PuzzleState> states{start};
    std::unordered_set<uint64_t> seen{start.Packed};
    std::vector<Core::PuzzleMoveGenerator::Move> moves;
    for (size_t head = 0; head < states.size(); ++head) {
        moves.clear();
        const int32_t config = generator.ConfigIndexOf(states[head]);
        generator.AppendMoves(states[head], config, moves);
        generator.AppendPlainWalks(states[head], config, moves);
        for (const auto& m : moves) {
            if (seen.insert(m.Next).second) {
                states.emplace_back(m.Next);
            }
        }
    }
    return states;
}

// The state after a guided step, by the player's rules; nothing when the rules refuse it.
std::optional<PuzzleState> Apply(const LevelDefinition& level, PuzzleState s, const Core::SolverStep& step) {
    if (step.Kind == SolverActionKind::WalkToNode) {
        const auto path = PuzzleGraphEngine::FindWalkPath(level, s, s.PlayerNodeId(), step.TargetId);
        if (!path || path->empty()) {
            return std::nullopt;
        }
        return PuzzleGraphEngine::ApplyArrivalTrigger(level, s, step.TargetId);
    }
    const Core::MoveResult turned = Core::ApplyMove(level, s, Core::Move::Operate(step.TargetId, step.Delta));
    if (!turned.Ok()) {
        return std::nullopt;
    }
    return turned.After;
}

// Checks the guidance at `s`: a solvable state gets a step, and the live count is the exact distance; with
// `replay`, the step is also played by the player's rules and must bring her one move closer.
void ExpectGuidedFrom(ChapterDistanceTables& tables, const DistanceTable& exact, int chapter,
                      const LevelDefinition& level, PuzzleState s, bool replay) {
    const int32_t distance = exact.DistanceToGoal(s);
    const GuidedStepAnswer step = tables.NextOptimalStep(chapter, level, s);
    const RemainingStepsAnswer remaining = tables.RemainingOptimalSteps(chapter, level, s);
    ASSERT_EQ(step.Source, GuideSource::Table) << level.Id << " " << s.Packed;
    ASSERT_EQ(remaining.Source, GuideSource::Table);
    ASSERT_EQ(remaining.Steps, distance) << level.Id << " " << s.Packed;
    if (distance <= 0) {
        ASSERT_FALSE(step.Step.has_value()) << level.Id << " " << s.Packed;
        return;
    }
    ASSERT_TRUE(step.Step.has_value()) << level.Id << " " << s.Packed;
    if (!replay) {
        return;
    }
    const std::optional<PuzzleState> next = Apply(level, s, *step.Step);
    ASSERT_TRUE(next.has_value()) << level.Id << " " << s.Packed << " " << step.Step->Note;
    ASSERT_EQ(exact.DistanceToGoal(*next), distance - 1) << level.Id << " " << s.Packed;
}

// One chapter per case, so each stays short even under the sanitizers.
class GuidanceFromAnywhere : public ::testing::TestWithParam<int> {};

TEST_P(GuidanceFromAnywhere, OptimalStepAndExactCountFromEverySolvableState) {
    const int c = GetParam();
    const std::vector<LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    const LevelDefinition& level = levels[static_cast<size_t>(c)];
    ChapterDistanceTables tables;
    tables.Prepare(c, level);
    // The oracle is a table of the test's own; the guidance must agree with it.
    const DistanceTable exact = DistanceTable::Build(level);
    // Wait as long as it takes: this test is about the answers, not the budget.
    while (!tables.IsReady(c)) {
        tables.BeginFrame();
        tables.Find(c);
    }
    ASSERT_NE(tables.Find(c), nullptr);
    const std::vector<PuzzleState> states = ReachableStates(level);
    ASSERT_EQ(states.size(), exact.StateCount());
    // Chapter 5 is large: its start and an even spread of its states.
    const size_t stride = c == 5 ? states.size() / 3000 + 1 : 1;
    int solvable = 0;
    for (size_t i = 0; i < states.size(); i += stride) {
        // Replaying by the rules (a walk-graph search per state) is most of the cost: chapter 4 replays
        // every fourth state, the others every state checked.
        ExpectGuidedFrom(tables, exact, c, level, states[i], c != 4 || i % 4 == 0);
        solvable += exact.DistanceToGoal(states[i]) > 0 ? 1 : 0;
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(solvable, 0);
    std::printf("[ %s ] %zu states, %d solvable checked, table built in %.1f ms\n", level.Id.c_str(),
                states.size(), solvable, tables.BuildMilliseconds(c));
}

INSTANTIATE_TEST_SUITE_P(EveryChapter, GuidanceFromAnywhere, ::testing::Range(0, 6));

// The search bounded as the game's fallback gives up from chapter 5's start; the table knows the way.
TEST(GuidanceTables, ChapterFiveStartIsGuidedAlthoughTheBoundedSearchGivesUp) {
    const LevelDefinition level = Core::TangLevelCatalog::CreateAllLevels()[5];
    const PuzzleState start = PuzzleState::CreateInitial(level);
    const Core::SolverReport bounded =
        Core::PuzzleSolver::SolveFromState(level, start, GuidanceSearchBound, false);
    ASSERT_FALSE(bounded.Solvable) << "the fault this guards against no longer shows";

    ChapterDistanceTables tables;
    tables.Prepare(5, level);
    while (!tables.IsReady(5)) {
        tables.BeginFrame();
        tables.Find(5);
    }
    const GuidedStepAnswer step = tables.NextOptimalStep(5, level, start);
    ASSERT_TRUE(step.Step.has_value());
    EXPECT_EQ(step.Source, GuideSource::Table);
    EXPECT_EQ(tables.RemainingOptimalSteps(5, level, start).Steps, 42);
    const Core::SolverReport full = Core::PuzzleSolver::SolveFromState(level, start, 10'000'000, false);
    ASSERT_TRUE(full.Solvable);
    EXPECT_EQ(*step.Step, full.Solution.front());
}

// A build function the test holds back until it opens the gate.
struct Gate {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Open = false;
    int Started = 0;
    void Release() {
        std::lock_guard lock(Mutex);
        Open = true;
        Changed.notify_all();
    }
    ChapterDistanceTables::BuildFunction Builder() {
        return [this](const LevelDefinition& level) {
            std::unique_lock lock(Mutex);
            ++Started;
            Changed.wait(lock, [this] { return Open; });
            lock.unlock();
            return DistanceTable::Build(level);
        };
    }
};

TEST(GuidanceTables, BoundedSearchAnswersUntilTheTableIsReady) {
    const std::vector<LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    const LevelDefinition& level = levels[1];
    const PuzzleState start = PuzzleState::CreateInitial(level);
    Gate gate;
    ChapterDistanceTables tables(gate.Builder(), std::chrono::microseconds{2000});
    tables.Prepare(1, level);
    tables.Prepare(1, level); // a second load of the chapter does not start a second build

    // The build is held back: the frame's wait is spent and the bounded search answers, the same step.
    const Core::SolverReport bounded =
        Core::PuzzleSolver::SolveFromState(level, start, GuidanceSearchBound, false);
    ASSERT_TRUE(bounded.Solvable);
    const GuidedStepAnswer early = tables.NextOptimalStep(1, level, start);
    EXPECT_EQ(early.Source, GuideSource::BoundedSearch);
    ASSERT_TRUE(early.Step.has_value());
    EXPECT_EQ(*early.Step, bounded.Solution.front());
    const RemainingStepsAnswer earlyCount = tables.RemainingOptimalSteps(1, level, start);
    EXPECT_EQ(earlyCount.Source, GuideSource::BoundedSearch);
    EXPECT_EQ(earlyCount.Steps, 27);
    EXPECT_FALSE(tables.IsReady(1));
    EXPECT_LT(tables.BuildMilliseconds(1), 0.0);

    gate.Release();
    while (!tables.IsReady(1)) {
        tables.BeginFrame();
        tables.Find(1);
    }
    EXPECT_EQ(gate.Started, 1);
    const GuidedStepAnswer late = tables.NextOptimalStep(1, level, start);
    EXPECT_EQ(late.Source, GuideSource::Table);
    EXPECT_EQ(late.Step, early.Step);
    EXPECT_GE(tables.BuildMilliseconds(1), 0.0);

    // A state the table does not hold (a toggle bit no seal of the chapter changes) falls back as well.
    const PuzzleState foreign = start.WithFlippedToggle(5);
    ASSERT_FALSE(tables.Find(1)->Contains(foreign));
    EXPECT_EQ(tables.NextOptimalStep(1, level, foreign).Source, GuideSource::BoundedSearch);
    EXPECT_EQ(tables.RemainingOptimalSteps(1, level, foreign).Source, GuideSource::BoundedSearch);
    // So does a chapter that was never prepared.
    EXPECT_EQ(tables.NextOptimalStep(3, levels[3], PuzzleState::CreateInitial(levels[3])).Source,
              GuideSource::BoundedSearch);
}

// A build that fails (out of memory, say) leaves the chapter to the bounded search, for good.
TEST(GuidanceTables, AFailedBuildFallsBackForGood) {
    const LevelDefinition level = Core::TangLevelCatalog::CreateAllLevels()[2];
    int builds = 0;
    ChapterDistanceTables tables([&builds](const LevelDefinition&) -> DistanceTable {
        ++builds;
        throw std::bad_alloc();
    });
    tables.Prepare(2, level);
    while (!tables.IsReady(2)) {
        tables.BeginFrame();
        tables.Find(2);
    }
    const PuzzleState start = PuzzleState::CreateInitial(level);
    for (int attempt = 0; attempt < 2; ++attempt) {
        tables.BeginFrame();
        EXPECT_EQ(tables.Find(2), nullptr);
        const GuidedStepAnswer answer = tables.NextOptimalStep(2, level, start);
        EXPECT_EQ(answer.Source, GuideSource::BoundedSearch);
        EXPECT_TRUE(answer.Step.has_value());
        EXPECT_EQ(tables.RemainingOptimalSteps(2, level, start).Steps, 28);
        tables.Prepare(2, level); // a later visit does not try again
    }
    EXPECT_EQ(builds, 1);
}

// The game thread keeps using (and re-indexing) its own chapter while the worker builds from its copy.
TEST(GuidanceTables, WorkerBuildsFromItsOwnCopy) {
    std::vector<LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    ChapterDistanceTables tables;
    tables.Prepare(5, levels[5]);
    const PuzzleState start = PuzzleState::CreateInitial(levels[5]);
    for (int i = 0; i < 200 && !tables.IsReady(5); ++i) {
        levels[5].RebuildIndices();
        (void)PuzzleGraphEngine::BuildAdjacency(levels[5], start);
    }
    levels[5] = LevelDefinition{}; // even gone, the table keeps its own
    while (!tables.IsReady(5)) {
        tables.BeginFrame();
        tables.Find(5);
    }
    EXPECT_EQ(tables.Find(5)->DistanceToGoal(start), 42);
}

} // namespace
} // namespace Qiluan::Gameplay

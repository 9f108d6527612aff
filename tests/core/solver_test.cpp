#include "Fixtures.h"
#include "ReferenceSolver.h"

#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleMoveGenerator.h"
#include "core/PuzzleSolver.h"
#include "core/TangLevelCatalog.h"

#include <gtest/gtest.h>

using namespace Qiluan::Core;
using namespace Fixture;

namespace {

// Builds the catalogue on the first call and hands the same const list to each later caller.
const std::vector<LevelDefinition>& Chapters() {
    static const std::vector<LevelDefinition> levels = TangLevelCatalog::CreateAllLevels();
    return levels;
}

// Start 0 - 1 - 2 in a row, goal 2 needs altar 0 when `needAltar`.
LevelDefinition Corridor() {
    LevelDefinition level;
    level.Id = "Corridor";
    level.Nodes = {Node(0, {0, 0, 0}, NodeKind::Start), Node(1, {1, 0, 0}),
                   Node(2, {2, 0, 0}, NodeKind::Goal)};
    level.GoalNodeId = 2;
    level.RebuildIndices();
    return level;
}

PuzzleState Apply(const LevelDefinition& level, PuzzleState s, const SolverStep& step) {
    const MoveResult move = ApplyMove(level, s, Move::FromStep(step));
    EXPECT_TRUE(move.Ok()) << step.Note << ": " << move.Reason();
    return move.After;
}

// Equal VisitedStates means both searches explored equally many states, not just that they found
// the same answer. The size check is an ASSERT because the loop indexes both solutions; a failure
// leaves only this helper, and the calling test goes on.
void ExpectSameReport(const SolverReport& fast, const SolverReport& plain, const std::string& what) {
    EXPECT_EQ(fast.Solvable, plain.Solvable) << what;
    EXPECT_EQ(fast.VisitedStates, plain.VisitedStates) << what;
    EXPECT_EQ(fast.Diagnostics, plain.Diagnostics) << what;
    ASSERT_EQ(fast.Solution.size(), plain.Solution.size()) << what;
    for (size_t i = 0; i < plain.Solution.size(); ++i) {
        EXPECT_EQ(fast.Solution[i], plain.Solution[i]) << what << " step " << i + 1;
    }
    EXPECT_EQ(fast.MechanismOpsInSolution, plain.MechanismOpsInSolution) << what;
    EXPECT_EQ(fast.SealOrPortalTriggersInSolution, plain.SealOrPortalTriggersInSolution) << what;
    EXPECT_EQ(fast.OpticalCrossingsInSolution, plain.OpticalCrossingsInSolution) << what;
}

} // namespace

TEST(Solver, SmallSearchOutcomes) {
    LevelDefinition level = Corridor();
    // Already on the goal.
    SolverReport r = PuzzleSolver::SolveFromState(level, PuzzleState().WithPlayer(2), 2, false);
    EXPECT_TRUE(r.Solvable);
    EXPECT_EQ(r.ShortestMacroSteps, 0);
    EXPECT_TRUE(r.Solution.empty());
    // With a bound of one state the loop never runs.
    r = PuzzleSolver::SolveFromState(level, PuzzleState(), 1, false);
    // The start itself counts as visited, so the count is already 1 and meets the bound.
    EXPECT_FALSE(r.Solvable);
    EXPECT_EQ(r.VisitedStates, 1);
    EXPECT_EQ(r.Diagnostics, std::vector<std::string>{"Hit maxStates=1 without finding goal"});
    // The only walk, onto the goal, counts as a trigger.
    r = PuzzleSolver::SolveExact(level, 100);
    // Two edges, 0 to 1 to 2, make one macro step: the walk passes over the plain tile without
    // stopping there.
    ASSERT_TRUE(r.Solvable);
    EXPECT_EQ(r.ShortestMacroSteps, 1);
    EXPECT_EQ(r.SealOrPortalTriggersInSolution, 1);
    EXPECT_EQ(r.Solution[0].Note, "Walk(->node 2:Goal)");
    // An unlit altar makes the goal unreachable. Reachable: the start, the goal tile, and the plain tile
    // next to it, offered only to a player stepping off a trigger tile.
    level.RequiredAltarSealMask = 1;
    // Bit 0 asks for altar 0 and the corridor has no altar tile, so the search runs dry long
    // before its bound of 100.
    r = PuzzleSolver::SolveExact(level, 100);
    EXPECT_FALSE(r.Solvable);
    EXPECT_EQ(r.VisitedStates, 3);
    EXPECT_EQ(r.Diagnostics, std::vector<std::string>{"Exhausted all 3 reachable states; goal unreachable"});
    // Two tiles in one cell at the start.
    level.Nodes.push_back(Node(7, {1, 0, 0}, NodeKind::Decorative));
    level.RebuildIndices();
    r = PuzzleSolver::SolveExact(level, 100);
    // Node 7 shares cell (1,0,0) with node 1. A decorative tile counts as a block too, and the
    // solver gives up before counting even the start.
    EXPECT_FALSE(r.Solvable);
    EXPECT_EQ(r.VisitedStates, 0);
    EXPECT_EQ(r.CollisionErrors, 1);
    EXPECT_EQ(r.Diagnostics, std::vector<std::string>{"Initial state has 3D block collision!"});
}

TEST(Solver, OcclusionAudit) {
    LevelDefinition level = Corridor();
    // Fourteen tiles straight in front of the start tile along the view ray: each covers it.
    for (int32_t k = 1; k <= 14; ++k) {
        // The ray is (1,-1,1), so k=1 puts node 101 at (-1,1,-1) and k=14 puts node 114 at
        // (-14,14,-14). Being decorative, the tiles hide the start without changing the walk.
        level.Nodes.push_back(Node(100 + k, Int3(0, 0, 0) - Int3::IsoViewRay * k, NodeKind::Decorative));
    }
    level.RebuildIndices();
    const SolverReport r = PuzzleSolver::SolveExact(level, 100);
    ASSERT_TRUE(r.Solvable);
    // Two audited states (start and after the walk), the start tile hidden by 14 tiles in each; only
    // the first twelve messages are written.
    EXPECT_EQ(r.OcclusionWarnings, 28);
    // The counter runs on past the message limit. The 14 warnings of step 0 come first, so they
    // use up the limit before step 1 and the last message is the one for k=12.
    ASSERT_EQ(r.Diagnostics.size(), 12u);
    EXPECT_EQ(r.Diagnostics[0], "Step 0: Node 101 at (-1,1,-1) occludes walkable Node 0 at (0,0,0) (k=1)");
    EXPECT_EQ(r.Diagnostics[11],
              "Step 0: Node 112 at (-12,12,-12) occludes walkable Node 0 at (0,0,0) (k=12)");
}

TEST(Solver, FormatReport) {
    SolverReport r;
    r.LevelId = "L9_Test";
    r.Solvable = true;
    r.ShortestMacroSteps = 12;
    r.VisitedStates = 345;
    for (int i = 0; i < 12; ++i) {
        r.Solution.push_back({SolverActionKind::WalkToNode, i, 0, false, "N" + std::to_string(i + 1)});
    }
    r.Diagnostics = {"first"};
    std::string expected =
        "=== L9_Test ===\n"
        "Solvable: True | MinMacroSteps: 12 | MechOps: 0 | Triggers: 0 | OpticalCrossings: 0\n"
        "ReachableStatesExplored: 345 | Collisions: 0 | Occlusions: 0\n";
    // Step numbers are right-aligned to two places, so the numbers 9 and 10 end in the same
    // column.
    for (int i = 1; i <= 12; ++i) {
        expected +=
            std::string("  ") + (i < 10 ? " " : "") + std::to_string(i) + ". N" + std::to_string(i) + "\n";
    }
    expected += "  [DIAG] first\n";
    EXPECT_EQ(PuzzleSolver::FormatReport(r), expected);
    EXPECT_EQ(
        PuzzleSolver::FormatReport(SolverReport{}),
        "===  ===\nSolvable: False | MinMacroSteps: 0 | MechOps: 0 | Triggers: 0 | OpticalCrossings: 0\n"
        "ReachableStatesExplored: 0 | Collisions: 0 | Occlusions: 0\n");
}

TEST(SolverChapters, ShortestSolutionsReplayToTheGoal) {
    ASSERT_EQ(Chapters().size(), 6u);
    for (size_t i = 0; i < Chapters().size(); ++i) {
        const LevelDefinition& level = Chapters()[i];
        const SolverReport r = PuzzleSolver::SolveExact(level, 10000000);
        ASSERT_TRUE(r.Solvable) << level.Id;
        EXPECT_EQ(r.ShortestMacroSteps, level.VerifiedOptimalSteps) << level.Id;
        EXPECT_EQ(r.CollisionErrors, 0) << level.Id;
        PuzzleState s = PuzzleState::CreateInitial(level);
        for (const SolverStep& step : r.Solution) {
            if (step.Kind == SolverActionKind::WalkToNode) {
                EXPECT_TRUE(
                    PuzzleGraphEngine::FindWalkPath(level, s, s.PlayerNodeId(), step.TargetId).has_value())
                    << level.Id << " " << step.Note;
            }
            s = Apply(level, s, step);
        }
        EXPECT_TRUE(PuzzleGraphEngine::IsGoalReached(level, s)) << level.Id;
    }
}

TEST(SolverChapters, TutorialReport) {
    const SolverReport r = PuzzleSolver::SolveExact(Chapters()[0], 10000000);
    // The counters can be read off the steps: two altars and the goal are the 3 triggers, the
    // wheel turn is the 1 mechanism operation, and step 3 holds the 1 optical crossing.
    EXPECT_EQ(PuzzleSolver::FormatReport(r),
              "=== L0_TutorialPenglai ===\n"
              "Solvable: True | MinMacroSteps: 4 | MechOps: 1 | Triggers: 3 | OpticalCrossings: 1\n"
              "ReachableStatesExplored: 43 | Collisions: 0 | Occlusions: 0\n"
              "   1. Walk(->node 2:AltarSeal) (AltarSeal[0] LIT)\n"
              "   2. Op(蓬莱初轮 +1 -> st=2)\n"
              "   3. Walk(->node 21:AltarSeal) [OPTICAL] (AltarSeal[1] LIT)\n"
              "   4. Walk(->node 23:Goal)\n");
    // At the start only nodes 1 and 2 can be reached and the wheel is locked.
    const LevelDefinition& level = Chapters()[0];
    const PuzzleState start = PuzzleState::CreateInitial(level);
    for (const NodeDef& node : level.Nodes) {
        // Node 0 counts as reachable because a route from a tile to itself is an empty path, not a
        // missing one.
        const bool reachable = PuzzleGraphEngine::FindWalkPath(level, start, 0, node.Id).has_value();
        EXPECT_EQ(reachable, node.Id == 0 || node.Id == 1 || node.Id == 2) << node.Id;
    }
    EXPECT_EQ(Operate(level, start, 0, 1).Reason, "Mechanism is locked by seal");
}

TEST(SolverChapters, GuidanceBoundsOnTheLastChapter) {
    const LevelDefinition& level = Chapters()[5];
    const PuzzleState start = PuzzleState::CreateInitial(level);
    for (const int32_t bound : {120000, 80000}) {
        const SolverReport r = PuzzleSolver::SolveFromState(level, start, bound, false);
        EXPECT_FALSE(r.Solvable);
        EXPECT_TRUE(r.Solution.empty());
        // The count may end past the bound, while the message quotes the bound itself and so can
        // be matched exactly.
        EXPECT_GE(r.VisitedStates, bound);
        EXPECT_EQ(r.Diagnostics, std::vector<std::string>{"Hit maxStates=" + std::to_string(bound) +
                                                          " without finding goal"});
    }
    // Twelve optimal steps in, the bounded searches find the rest of the solution.
    const SolverReport full = PuzzleSolver::SolveExact(level, 10000000);
    PuzzleState s = start;
    for (size_t i = 0; i < 12; ++i) {
        s = Apply(level, s, full.Solution[i]);
    }
    for (const int32_t bound : {120000, 80000}) {
        const SolverReport r = PuzzleSolver::SolveFromState(level, s, bound, false);
        ASSERT_TRUE(r.Solvable) << bound;
        // The whole solution has 42 steps, so 42 - 12 = 30 remain. The first of them must be the
        // very step at index 12, not another one that is equally short.
        EXPECT_EQ(r.ShortestMacroSteps, 30);
        EXPECT_EQ(r.Solution.front(), full.Solution[12]);
    }
}

// The cached generator and the whole search against a literal transcription of the rules.
TEST(SolverChapters, MatchesPlainSearch) {
    for (size_t i = 0; i < 4; ++i) {
        const LevelDefinition& level = Chapters()[i];
        const PuzzleState start = PuzzleState::CreateInitial(level);
        ExpectSameReport(PuzzleSolver::SolveFromState(level, start, 10000000, false),
                         Reference::SolveFromState(level, start, 10000000), level.Id);
    }
    // The two large chapters: a bounded search from the start and a full one from half-way.
    for (size_t i = 4; i < 6; ++i) {
        const LevelDefinition& level = Chapters()[i];
        const PuzzleState start = PuzzleState::CreateInitial(level);
        ExpectSameReport(PuzzleSolver::SolveFromState(level, start, 8000, false),
                         Reference::SolveFromState(level, start, 8000), level.Id + " bounded");
        const SolverReport full = PuzzleSolver::SolveExact(level, 10000000);
        PuzzleState s = start;
        // Multiplying before dividing matters, as 2 / 3 alone is 0. With 26 steps this plays 17
        // and leaves 9; with 42 it plays 28 and leaves 14.
        for (size_t k = 0; k < full.Solution.size() * 2 / 3; ++k) {
            s = Apply(level, s, full.Solution[k]);
        }
        ExpectSameReport(PuzzleSolver::SolveFromState(level, s, 10000000, false),
                         Reference::SolveFromState(level, s, 10000000), level.Id + " late");
    }
}

TEST(SolverChapters, MovesMatchPlainRulesOnReachableStates) {
    for (const LevelDefinition& level : Chapters()) {
        // One generator serves all compared states of a chapter, so whatever it keeps from earlier
        // states is put to the test by later ones.
        PuzzleMoveGenerator generator(level);
        // Breadth-first over the plain moves; every fifth state of the first thousands is compared.
        std::vector<PuzzleState> queue{PuzzleState::CreateInitial(level)};
        std::unordered_map<uint64_t, bool> seen{{queue[0].Packed, true}};
        std::vector<PuzzleMoveGenerator::Move> moves;
        // Indexing the queue and copying cur keep the loop valid when push_back moves the storage.
        // With heads 0, 5 and so on up to 5995, at most 1200 states per chapter are compared.
        for (size_t head = 0; head < queue.size() && head < 6000; ++head) {
            const PuzzleState cur = queue[head];
            const auto plain = Reference::Moves(level, cur);
            for (const auto& [next, step] : plain) {
                // Only a state seen for the first time is queued. This comes before the sampling
                // test below, so states that are not compared still widen the search.
                if (seen.emplace(next.Packed, true).second) {
                    queue.push_back(next);
                }
            }
            if (head % 5 != 0) {
                continue;
            }
            // AppendMoves adds to the end, so the moves of the previous state must go first.
            moves.clear();
            generator.AppendMoves(cur, moves);
            ASSERT_EQ(moves.size(), plain.size()) << level.Id << " state " << cur.Packed;
            for (size_t m = 0; m < moves.size(); ++m) {
                ASSERT_EQ(moves[m].Next, plain[m].first.Packed) << level.Id << " " << plain[m].second.Note;
                ASSERT_EQ(
                    PuzzleMoveGenerator::DecodeStep(level, cur, PuzzleState(moves[m].Next), moves[m].Code),
                    plain[m].second)
                    << level.Id;
            }
        }
    }
}

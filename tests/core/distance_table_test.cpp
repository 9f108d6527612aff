#include "Fixtures.h"

#include "core/DistanceTable.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleSolver.h"
#include "core/TangLevelCatalog.h"

#include <gtest/gtest.h>

using namespace Qiluan::Core;

TEST(DistanceTable, AgreesWithSolverOnEveryChapter) {
    const std::vector<LevelDefinition> levels = TangLevelCatalog::CreateAllLevels();
    for (size_t c = 0; c < levels.size(); ++c) {
        const LevelDefinition& level = levels[c];
        const DistanceTable table = DistanceTable::Build(level);
        const PuzzleState start = PuzzleState::CreateInitial(level);
        EXPECT_EQ(table.DistanceToGoal(start), level.VerifiedOptimalSteps) << level.Id;
        // A spread of states through the whole table, the start included.
        const int samples = c == 5 ? 12 : 40;
        uint32_t seed = 7u + static_cast<uint32_t>(c);
        std::vector<PuzzleState> states{start};
        // Walk randomly through the rules so that unsolvable and far-off states come up too.
        PuzzleState s = start;
        while (static_cast<int>(states.size()) < samples) {
            seed = seed * 1664525u + 1013904223u;
            const auto step = table.NextStep(s);
            if ((seed >> 28) < 5 || !step) {
                // Take some other move: any operation of a controllable mechanism, or restart.
                const MechanismDef& m = level.Mechanisms[(seed >> 8) % level.Mechanisms.size()];
                const Fixture::OpResult r = Fixture::Operate(level, s, m.Id, (seed >> 20) & 1 ? 1 : -1);
                s = r.Ok ? r.Next : start;
            } else {
                const MoveResult move = ApplyMove(level, s, Move::FromStep(*step));
                ASSERT_TRUE(move.Ok()) << level.Id << ": " << move.Reason();
                s = move.After;
            }
            ASSERT_TRUE(table.Contains(s)) << level.Id;
            states.push_back(s);
        }
        for (const PuzzleState& q : states) {
            const SolverReport r = PuzzleSolver::SolveFromState(level, q, 10000000, false);
            const auto next = table.NextStep(q);
            if (!r.Solvable) {
                EXPECT_EQ(table.DistanceToGoal(q), DistanceTable::Unreachable) << level.Id << " " << q.Packed;
                EXPECT_FALSE(next.has_value());
                continue;
            }
            EXPECT_EQ(table.DistanceToGoal(q), r.ShortestMacroSteps) << level.Id << " " << q.Packed;
            if (r.Solution.empty()) {
                EXPECT_FALSE(next.has_value());
            } else {
                ASSERT_TRUE(next.has_value()) << level.Id << " " << q.Packed;
                EXPECT_EQ(*next, r.Solution.front()) << level.Id << " " << q.Packed;
            }
        }
    }
}

// A player taps any tile, not only the solver's destinations: wherever her taps and turns take her, the
// table knows the state, and on a plain tile it still gives the solver's distance.
TEST(DistanceTable, KnowsEveryStateAPlayerCanReach) {
    const std::vector<LevelDefinition> levels = TangLevelCatalog::CreateAllLevels();
    for (const LevelDefinition& level : levels) {
        const DistanceTable table = DistanceTable::Build(level);
        const PuzzleState start = PuzzleState::CreateInitial(level);
        PuzzleState s = start;
        uint32_t seed = 11u;
        int compared = 0;
        for (int move = 0; move < 600; ++move) {
            seed = seed * 1664525u + 1013904223u;
            if ((seed >> 29) == 0) {
                s = start;
            } else {
                const Move tap =
                    (seed >> 24) & 1u
                        ? Move::WalkTo(level.Nodes[(seed >> 8) % level.Nodes.size()].Id)
                        : Move::Operate(level.Mechanisms[(seed >> 8) % level.Mechanisms.size()].Id,
                                        (seed >> 20) & 1 ? 1 : -1);
                const MoveResult r = ApplyMove(level, s, tap);
                if (!r.Ok()) {
                    continue;
                }
                s = r.After;
            }
            ASSERT_TRUE(table.Contains(s)) << level.Id << " after move " << move << ": " << s.Packed;
            const NodeDef* here = level.GetNode(s.PlayerNodeId());
            const bool plain = here != nullptr && here->MechanismId < 0 &&
                               !PuzzleGraphEngine::IsInteractiveTriggerNode(*here);
            if (plain && compared < 4 && (seed >> 27) == 0) {
                ++compared;
                const SolverReport r = PuzzleSolver::SolveFromState(level, s, 10000000, false);
                EXPECT_EQ(table.DistanceToGoal(s),
                          r.Solvable ? r.ShortestMacroSteps : DistanceTable::Unreachable)
                    << level.Id << " " << s.Packed;
            }
        }
    }
}

TEST(DistanceTable, UnknownGoalAndCollidingStates) {
    using namespace Fixture;
    LevelDefinition level;
    // Three fixed tiles in a row, with no mechanisms or seals: the state is then just the player's
    // node, which gives the count of 3 below.
    level.Nodes = {Node(0, {0, 0, 0}, NodeKind::Start), Node(1, {1, 0, 0}),
                   Node(2, {2, 0, 0}, NodeKind::Goal)};
    level.GoalNodeId = 2;
    level.RebuildIndices();
    const DistanceTable table = DistanceTable::Build(level);
    EXPECT_EQ(table.StateCount(), 3u);
    // Distance counts macro steps, not tiles: the walk from node 0 over node 1 to node 2 is one
    // step.
    EXPECT_EQ(table.DistanceToGoal(PuzzleState()), 1);
    EXPECT_EQ(table.DistanceToGoal(PuzzleState().WithPlayer(2)), 0);
    EXPECT_FALSE(table.NextStep(PuzzleState().WithPlayer(2)).has_value());
    EXPECT_EQ(table.DistanceToGoal(PuzzleState().WithPlayer(9)), DistanceTable::Unreachable);
    // Bits no rule sets are refused, not read as the state without them.
    EXPECT_FALSE(table.Contains(PuzzleState(PuzzleState().Packed | (uint64_t{1} << 50))));
    EXPECT_FALSE(table.NextStep(PuzzleState().WithPlayer(9)).has_value());
    const auto step = table.NextStep(PuzzleState());
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->Note, "Walk(->node 2:Goal)");

    // Node 3 shares cell (1,0,0) with node 1, so the starting state already collides. The build
    // then yields an empty table, and a lookup answers Unreachable.
    level.Nodes.push_back(Node(3, {1, 0, 0}, NodeKind::Decorative));
    level.RebuildIndices();
    const DistanceTable colliding = DistanceTable::Build(level);
    EXPECT_EQ(colliding.StateCount(), 0u);
    EXPECT_EQ(colliding.DistanceToGoal(PuzzleState()), DistanceTable::Unreachable);
}

// Sixteen unreachable seals leave the puzzle as it is but rule out dense state numbers: the hashed path
// must give the same table.
TEST(DistanceTable, HashedNumberingMatchesDense) {
    using namespace Fixture;
    const LevelDefinition plain = TangLevelCatalog::CreateAllLevels()[1];
    LevelDefinition padded = plain;
    for (int32_t bit = 0; bit < 16; ++bit) {
        NodeDef seal =
            Node(200 + bit, {90 + 3 * bit, 60, 0}, bit < 8 ? NodeKind::ToggleSeal : NodeKind::AltarSeal);
        seal.SealIndex = bit % 8;
        padded.Nodes.push_back(seal);
    }
    padded.RebuildIndices();
    const DistanceTable a = DistanceTable::Build(plain);
    const DistanceTable b = DistanceTable::Build(padded);
    ASSERT_EQ(a.StateCount(), b.StateCount());
    PuzzleState s = PuzzleState::CreateInitial(plain);
    for (int i = 0; i < 27; ++i) {
        ASSERT_EQ(a.DistanceToGoal(s), b.DistanceToGoal(s));
        const auto step = a.NextStep(s);
        ASSERT_TRUE(step.has_value());
        ASSERT_EQ(b.NextStep(s), step);
        s = ApplyMove(plain, s, Move::FromStep(*step)).After;
    }
    EXPECT_EQ(a.DistanceToGoal(s), 0);
    EXPECT_EQ(b.DistanceToGoal(s), 0);
    // A toggle bit no seal of the chapter can change makes a state unknown to the table.
    EXPECT_EQ(a.DistanceToGoal(PuzzleState::CreateInitial(plain).WithFlippedToggle(5)),
              DistanceTable::Unreachable);
}

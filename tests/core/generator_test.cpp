// The cached move generator against the plain rules on many small random levels, so that every rule
// feature meets every cache, not just the combinations the chapters happen to use.
#include "Fixtures.h"
#include "ReferenceSolver.h"

#include "core/PuzzleMoveGenerator.h"
#include "core/PuzzleSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using namespace Qiluan::Core;
using namespace Fixture;

namespace {

// A linear congruential generator that is passed on by reference, so one stream feeds all the
// levels. A draw added or removed shifts everything generated after it.
struct Random {
    uint32_t seed;
    // Drops the low eight bits, which repeat with short periods in this kind of generator, and
    // returns 0 to n - 1. The divisor n must be positive.
    int32_t Next(int32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    }
    bool Chance(int32_t percent) { return Next(100) < percent; }
};

LevelDefinition RandomLevel(Random& rng) {
    LevelDefinition level;
    level.Id = "Random";
    const int32_t mechCount = 1 + rng.Next(3);
    for (int32_t id = 0; id < mechCount; ++id) {
        MechanismDef m = Mech(id, rng.Chance(50) ? MechanismKind::Rotate : MechanismKind::Slide,
                              static_cast<AxisKind>(rng.Next(3)),
                              {rng.Next(5) - 2, rng.Next(3) - 1, rng.Next(5) - 2}, 2 + rng.Next(3));
        m.InitialState = rng.Next(m.StateCount);
        m.WrapAround = rng.Chance(60);
        m.PlayerControllable = rng.Chance(85);
        m.AllowRide = rng.Chance(60);
        // These masks use toggle bits 0 and 1 and altar bit 0, which random seals with SealIndex 0
        // or 1 can change during play.
        m.RequiredToggleMask = rng.Chance(20) ? 1 : 0;
        m.ForbiddenToggleMask = rng.Chance(20) ? 2 : 0;
        m.RequiredAltarMask = rng.Chance(20) ? 1 : 0;
        // Up to two rules. Targets run from 0 to 3 while there are at most three mechanisms, so
        // some rules name a missing one. Deltas run from -2 to 2, zero included.
        for (int32_t c = rng.Next(3); c > 0; --c) {
            m.Couplings.push_back(
                {rng.Next(4), rng.Next(5) - 2, rng.Chance(50) ? -1 : rng.Next(2), rng.Chance(50)});
        }
        if (rng.Chance(40)) {
            m.Interlocks.push_back({rng.Next(mechCount), rng.Next(3), rng.Next(3)});
        }
        level.Mechanisms.push_back(m);
    }
    const NodeKind kinds[] = {NodeKind::Walkable,  NodeKind::Walkable,   NodeKind::Walkable,
                              NodeKind::Stair,     NodeKind::ToggleSeal, NodeKind::AltarSeal,
                              NodeKind::PulseSeal, NodeKind::Portal,     NodeKind::Decorative};
    const Int3 dirs[] = {Int3::Right, Int3::Left, Int3::Forward, Int3::Back};
    const int32_t nodeCount = 10 + rng.Next(10);
    for (int32_t id = 0; id < nodeCount; ++id) {
        const NodeKind kind = id == 0               ? NodeKind::Start
                              : id == nodeCount - 1 ? NodeKind::Goal
                                                    : kinds[rng.Next(9)];
        const int32_t mech = rng.Chance(50) ? rng.Next(mechCount) : -1;
        // Mostly neighbouring cells of one floor, some moved along the view ray to make optical bridges.
        Int3 cell;
        do {
            cell = Int3(rng.Next(5) - 2, 0, rng.Next(5) - 2) +
                   Int3::IsoViewRay * (rng.Chance(25) ? rng.Next(5) - 2 : 0);
        } while (std::any_of(level.Nodes.begin(), level.Nodes.end(),
                             [&](const NodeDef& o) { return o.LocalPos == cell; }));
        // A carried node is stored relative to its mechanism's pivot. Subtracting the pivot puts
        // the node at cell while the mechanism is in state 0: pivot (1,0,0) and cell (2,0,0) store
        // (1,0,0). Mechanism ids must equal their positions for this lookup.
        NodeDef n =
            Node(id, mech >= 0 ? cell - level.Mechanisms[static_cast<size_t>(mech)].Pivot : cell, kind, mech);
        n.StairLocalDir = dirs[rng.Next(4)];
        if (rng.Chance(8)) {
            n.LocalNormal = dirs[rng.Next(4)];
        }
        // For a pulse seal this is the target mechanism. The draw can give mechCount itself, one
        // past the last id, so some pulses have no target to move.
        n.SealIndex = kind == NodeKind::PulseSeal ? rng.Next(mechCount + 1) : rng.Next(2);
        n.PulseDelta = rng.Next(5) - 2;
        if (rng.Chance(40)) {
            n.PulseToggleBit = 0;
            n.PulseAltTargetId = rng.Next(mechCount);
            n.PulseAltDelta = rng.Next(3) - 1;
        }
        n.PortalPairNodeId = rng.Chance(80) ? rng.Next(nodeCount) : -1;
        level.Nodes.push_back(n);
    }
    // Now and then sixteen far-away seals: too many seal bits for dense state numbers, so the searches
    // fall back to hashing raw states.
    if (rng.Chance(30)) {
        for (int32_t bit = 0; bit < 16; ++bit) {
            NodeDef seal =
                Node(100 + bit, {50 + 3 * bit, 40, 0}, bit < 8 ? NodeKind::ToggleSeal : NodeKind::AltarSeal);
            seal.SealIndex = bit % 8;
            level.Nodes.push_back(seal);
        }
    }
    level.StartNodeId = 0;
    level.GoalNodeId = nodeCount - 1;
    level.RequiredAltarSealMask = rng.Next(2);
    level.InitialToggleMask = rng.Next(4);
    level.RebuildIndices();
    return level;
}

} // namespace

TEST(MoveGenerator, MatchesPlainRulesOnRandomLevels) {
    Random rng{2024};
    int searched = 0;
    for (int round = 0; round < 1500; ++round) {
        const LevelDefinition level = RandomLevel(rng);
        const PuzzleState start = PuzzleState::CreateInitial(level);
        // The initial mechanism states can put two tiles into one cell; such levels are not
        // searched and do not count.
        if (PuzzleGraphEngine::Has3DCollision(level, start)) {
            continue;
        }
        ++searched;
        // One generator serves the whole level, so later states can be answered from caches that
        // earlier ones filled.
        PuzzleMoveGenerator generator(level);
        std::vector<PuzzleState> queue{start};
        std::unordered_set<uint64_t> seen{start.Packed};
        std::vector<PuzzleMoveGenerator::Move> moves;
        // Breadth-first search with the vector as its queue: head moves on and nothing is removed.
        // At most 400 states per level are expanded.
        for (size_t head = 0; head < queue.size() && head < 400; ++head) {
            // Copied, because push_back below may move the vector's storage while cur is still in
            // use.
            const PuzzleState cur = queue[head];
            const auto plain = Reference::Moves(level, cur);
            moves.clear();
            generator.AppendMoves(cur, moves);
            // The sizes are asserted first because the loop below indexes both lists. It pairs
            // them by position, so the generator must also keep the order of the plain rules.
            ASSERT_EQ(moves.size(), plain.size()) << "round " << round << " state " << cur.Packed;
            for (size_t m = 0; m < moves.size(); ++m) {
                ASSERT_EQ(moves[m].Next, plain[m].first.Packed)
                    << "round " << round << " " << plain[m].second.Note;
                ASSERT_EQ(moves[m].Config, generator.ConfigIndexOf(plain[m].first)) << "round " << round;
                ASSERT_EQ(PuzzleMoveGenerator::DecodeStep(level, cur, plain[m].first, moves[m].Code),
                          plain[m].second)
                    << "round " << round;
                if (seen.insert(plain[m].first.Packed).second) {
                    queue.push_back(plain[m].first);
                }
            }
        }
        // Both searches get the same limit. Equal visited counts and diagnostics ask for the same
        // course of search, not merely an equally short solution.
        const SolverReport fast = PuzzleSolver::SolveFromState(level, start, 2000, false);
        const SolverReport slow = Reference::SolveFromState(level, start, 2000);
        ASSERT_EQ(fast.VisitedStates, slow.VisitedStates) << "round " << round;
        ASSERT_EQ(fast.Diagnostics, slow.Diagnostics) << "round " << round;
        ASSERT_EQ(fast.Solution, slow.Solution) << "round " << round;
    }
    // Keeps the test from passing when nearly all levels were skipped as colliding.
    EXPECT_GT(searched, 100);
}

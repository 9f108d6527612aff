/*
 * Checks which tiles the walk graph joins and which routes it allows. Small hand-made levels pin
 * the edge rules for flat, optical, stair, portal, tilted and decorative tiles, and then the route
 * search on top of them. The last two tests compare BuildAdjacency with the pairwise version in
 * Reference, on catalogue chapters and on random tiles. Edge order is compared as well as content,
 * because the route search settles ties by it.
 */
#include "Fixtures.h"
#include "ReferenceSolver.h"

#include "core/PuzzleGraphEngine.h"
#include "core/TangLevelCatalog.h"

#include <gtest/gtest.h>

using namespace Qiluan::Core;
using namespace Fixture;

namespace Qiluan::Core {
// Readable failure messages for edge lists.
void PrintTo(const GraphEdge& e, std::ostream* os) {
    *os << e.FromId << "->" << e.ToId << " kind " << static_cast<int>(e.Kind) << " k " << e.OpticalDepthJump
        << " " << e.StepDir.ToString();
}
} // namespace Qiluan::Core

namespace {

// Builds a bare level from tiles alone. The indices are rebuilt after Nodes is filled, as they
// describe that list.
LevelDefinition LevelOf(std::vector<NodeDef> nodes) {
    LevelDefinition level;
    level.Nodes = std::move(nodes);
    level.RebuildIndices();
    return level;
}

// Gives an empty list both for a tile without edges and for one that has no entry; tests that must
// tell these apart ask Contains.
std::vector<GraphEdge> EdgesOf(const AdjacencyMap& adjacency, int32_t id) {
    const auto* edges = adjacency.Find(id);
    return edges == nullptr ? std::vector<GraphEdge>{} : *edges;
}

// The direction points to the upper end. The stair meets a tile ahead at its own height and a tile
// behind it one level lower.
NodeDef Stair(int32_t id, Int3 pos, Int3 dir) {
    NodeDef n = Node(id, pos, NodeKind::Stair);
    n.StairLocalDir = dir;
    return n;
}

} // namespace

TEST(WalkGraph, PlainConnections) {
    struct Case {
        const char* what;
        // Position of tile 1; tile 0 stays at the origin.
        Int3 b;
        std::vector<GraphEdge> forward, backward;
    };
    // An optical partner sits at step + k * (1,-1,1), where it looks adjacent on screen. For k=2
    // and a step right that is (1,0,0) + (2,-2,2) = (3,-2,2). The edge back has the opposite step
    // and -k. Stepping right or forward, k must be positive and at most 10; the case {-1,2,-2} is
    // k=-2 and stays unconnected.
    const Case cases[] = {
        {"physical neighbours",
         {1, 0, 0},
         {{0, 1, EdgeKind::Physical, 0, Int3::Right}},
         {{1, 0, EdgeKind::Physical, 0, Int3::Left}}},
        {"optical, deeper when stepping right",
         {3, -2, 2},
         {{0, 1, EdgeKind::OpticalIllusion, 2, Int3::Right}},
         {{1, 0, EdgeKind::OpticalIllusion, -2, Int3::Left}}},
        {"nearer when stepping right never connects", {-1, 2, -2}, {}, {}},
        {"shift of ten connects",
         {11, -10, 10},
         {{0, 1, EdgeKind::OpticalIllusion, 10, Int3::Right}},
         {{1, 0, EdgeKind::OpticalIllusion, -10, Int3::Left}}},
        {"shift of eleven does not", {12, -11, 11}, {}, {}},
        {"forward and optical",
         {2, -2, 3},
         {{0, 1, EdgeKind::OpticalIllusion, 2, Int3::Forward}},
         {{1, 0, EdgeKind::OpticalIllusion, -2, Int3::Back}}},
        {"diagonal neighbours do not touch", {1, 0, 1}, {}, {}},
    };
    for (const Case& c : cases) {
        const LevelDefinition level = LevelOf({Node(0, {0, 0, 0}), Node(1, c.b)});
        const AdjacencyMap adjacency = PuzzleGraphEngine::BuildAdjacency(level, PuzzleState());
        EXPECT_EQ(EdgesOf(adjacency, 0), c.forward) << c.what;
        EXPECT_EQ(EdgesOf(adjacency, 1), c.backward) << c.what;
    }
}

TEST(WalkGraph, Stairs) {
    // Stair 0 faces right, so it meets tile 1 ahead at (1,0,0) and tile 2 behind and below at
    // (-1,-1,0). Stairs of one direction chain diagonally: stair 3 lies one ahead and one up,
    // stair 4 one back and one down. Stair 5 faces forward.
    const LevelDefinition level =
        LevelOf({Stair(0, {0, 0, 0}, Int3::Right), Node(1, {1, 0, 0}), Node(2, {-1, -1, 0}),
                 Stair(3, {1, 1, 0}, Int3::Right), Stair(4, {-1, -1, 0}, Int3::Right),
                 Stair(5, {1, 1, -1}, Int3::Forward)});
    const AdjacencyMap adjacency = PuzzleGraphEngine::BuildAdjacency(level, PuzzleState());
    // Node 2 and stair 4 share a cell on purpose: the graph does not care about collisions.
    EXPECT_EQ(EdgesOf(adjacency, 0), (std::vector<GraphEdge>{{0, 1, EdgeKind::Stair, 0, Int3::Right},
                                                             {0, 2, EdgeKind::Stair, 0, Int3::Left},
                                                             {0, 3, EdgeKind::Stair, 0, Int3::Right},
                                                             {0, 4, EdgeKind::Stair, 0, Int3::Left}}));
    // The flat tile's edge to the stair is also of kind Stair, although the two cells are plain
    // neighbours.
    EXPECT_EQ(EdgesOf(adjacency, 1), (std::vector<GraphEdge>{{1, 0, EdgeKind::Stair, 0, Int3::Left}}));
    EXPECT_EQ(EdgesOf(adjacency, 2)[0], (GraphEdge{2, 0, EdgeKind::Stair, 0, Int3::Right}));
    EXPECT_EQ(EdgesOf(adjacency, 3), (std::vector<GraphEdge>{{3, 0, EdgeKind::Stair, 0, Int3::Left}}));
    // Stairs with another direction never join the first one.
    for (const GraphEdge& e : EdgesOf(adjacency, 5)) {
        EXPECT_NE(e.ToId, 0);
    }
}

TEST(WalkGraph, PortalsTiltedAndDecorativeTiles) {
    NodeDef portal = Node(0, {0, 0, 0}, NodeKind::Portal);
    portal.PortalPairNodeId = 1;
    NodeDef partner = Node(1, {1, 0, 0}, NodeKind::Portal);
    partner.PortalPairNodeId = 0;
    NodeDef tilted = Node(3, {0, 0, 1});
    // With its normal pointing sideways the tile offers no floor to walk on, so it gets no entry
    // in the graph.
    tilted.LocalNormal = Int3::Right;
    LevelDefinition level =
        LevelOf({portal, partner, Node(2, {-1, 0, 0}, NodeKind::Decorative), tilted, Node(4, {0, 0, -1})});
    const AdjacencyMap adjacency = PuzzleGraphEngine::BuildAdjacency(level, PuzzleState());
    // Tile 0 has a neighbour on each of its four sides: its portal partner, a decorative tile, a
    // tilted tile and tile 4. Only tile 4 is joined. Paired portals get no walking edge even when
    // they touch.
    EXPECT_EQ(EdgesOf(adjacency, 0), (std::vector<GraphEdge>{{0, 4, EdgeKind::Physical, 0, Int3::Back}}));
    EXPECT_TRUE(EdgesOf(adjacency, 1).empty());
    EXPECT_FALSE(adjacency.Contains(2));
    EXPECT_FALSE(adjacency.Contains(3));
    // Tile 1 has no edges but still gets an entry, so the entries are 0, 1 and 4, in the order of
    // the node list.
    ASSERT_EQ(adjacency.Entries().size(), 3u);
    EXPECT_EQ(adjacency.Entries()[2].NodeId, 4);
    EXPECT_FALSE(PuzzleGraphEngine::FindWalkPath(level, PuzzleState(), 4, 3).has_value());
    EXPECT_FALSE(PuzzleGraphEngine::FindWalkPath(level, PuzzleState(), 2, 4).has_value());
    // Start and end are the same, so the result is an empty path and not a missing one, even for a
    // tile outside the graph.
    const auto same = PuzzleGraphEngine::FindWalkPath(level, PuzzleState(), 3, 3);
    ASSERT_TRUE(same.has_value());
    EXPECT_TRUE(same->empty());
}

TEST(WalkGraph, RoutesStopOnTriggers) {
    NodeDef seal = Node(1, {1, 0, 0}, NodeKind::ToggleSeal);
    seal.SealIndex = 0;
    const LevelDefinition level = LevelOf({Node(0, {0, 0, 0}), seal, Node(2, {2, 0, 0}), Node(3, {3, 0, 0})});
    // The tiles form a single row, so the only way to 2 leads across the seal at 1. A route may
    // end on a trigger tile but not pass over it.
    EXPECT_FALSE(PuzzleGraphEngine::FindWalkPath(level, PuzzleState(), 0, 2).has_value());
    const auto toSeal = PuzzleGraphEngine::FindWalkPath(level, PuzzleState(), 0, 1);
    ASSERT_TRUE(toSeal.has_value());
    EXPECT_EQ(*toSeal, (std::vector<GraphEdge>{{0, 1, EdgeKind::Physical, 0, Int3::Right}}));
    // A route may start on the seal.
    const auto fromSeal = PuzzleGraphEngine::FindWalkPath(level, PuzzleState().WithPlayer(1), 1, 3);
    ASSERT_TRUE(fromSeal.has_value());
    EXPECT_EQ(fromSeal->size(), 2u);
    EXPECT_EQ(fromSeal->back(), (GraphEdge{2, 3, EdgeKind::Physical, 0, Int3::Right}));
}

TEST(WalkGraph, FirstRouteFoundWins) {
    // Two routes of two steps from 0 to 3: through 1 (listed first) and through 2.
    const LevelDefinition level =
        LevelOf({Node(0, {0, 0, 0}), Node(1, {1, 0, 0}), Node(2, {0, 0, 1}), Node(3, {1, 0, 1})});
    // Both routes are equally short, so the order of tile 0's edges decides. A change in that
    // order would change the routes players take.
    const auto path = PuzzleGraphEngine::FindWalkPath(level, PuzzleState(), 0, 3);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, (std::vector<GraphEdge>{{0, 1, EdgeKind::Physical, 0, Int3::Right},
                                             {1, 3, EdgeKind::Physical, 0, Int3::Forward}}));
}

// The screen-line hashing must give exactly the edges, in exactly the order, of testing every pair.
TEST(WalkGraph, MatchesPairwiseTestsOnEveryChapter) {
    for (const LevelDefinition& level : TangLevelCatalog::CreateAllLevels()) {
        // Every combination of mechanism states (up to 8^n, capped) with the start player.
        const PuzzleState initial = PuzzleState::CreateInitial(level);
        // Product of the state counts. It stays 1 for a level without mechanisms, which is then
        // checked once in its initial state.
        size_t combos = 1;
        for (const MechanismDef& m : level.Mechanisms) {
            combos *= static_cast<size_t>(m.StateCount);
        }
        for (size_t c = 0; c < std::min<size_t>(combos, 6000); ++c) {
            PuzzleState s = initial;
            size_t rest = c;
            // Reads c as a number with one digit per mechanism, the first varying fastest. With
            // two mechanisms of 4 states, c=7 gives 7 % 4 = 3 for the first and 7 / 4 = 1 for the
            // second.
            for (const MechanismDef& m : level.Mechanisms) {
                s = s.WithMechState(m.Id, static_cast<int32_t>(rest % static_cast<size_t>(m.StateCount)));
                rest /= static_cast<size_t>(m.StateCount);
            }
            const AdjacencyMap fast = PuzzleGraphEngine::BuildAdjacency(level, s);
            const auto plain = Reference::BuildAdjacency(level, s);
            ASSERT_EQ(fast.Entries().size(), plain.size()) << level.Id << " " << s.Packed;
            for (size_t i = 0; i < plain.size(); ++i) {
                ASSERT_EQ(fast.Entries()[i].NodeId, plain[i].first) << level.Id;
                ASSERT_EQ(fast.Entries()[i].Edges, plain[i].second) << level.Id << " node " << plain[i].first;
            }
        }
    }
}

TEST(WalkGraph, MatchesPairwiseTestsOnRandomTiles) {
    const Int3 dirs[] = {Int3::Right, Int3::Left, Int3::Forward, Int3::Back, Int3::Up, Int3::Down};
    const NodeKind kinds[] = {NodeKind::Walkable, NodeKind::Stair, NodeKind::Stair,
                              NodeKind::Portal,   NodeKind::Goal,  NodeKind::Decorative};
    // The fixed seed makes a failing round repeatable. It is never reset, so the rounds go on
    // through one sequence and get different tiles.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in a generator of this kind, and
        // maps the rest to 0..n-1.
        return static_cast<int32_t>((seed >> 8) % n);
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<NodeDef> nodes;
        for (int32_t id = 0; id < 30; ++id) {
            // Coordinates run from -3 to 3, a small box in which 30 tiles often touch, line up on
            // screen or even share a cell. Stair is listed twice in kinds, so about a third of the
            // tiles are stairs.
            NodeDef n = Node(id, {next(7) - 3, next(7) - 3, next(7) - 3}, kinds[next(6)]);
            // Direction and pair are set whatever the kind, so the graph must ignore them where
            // they do not apply. A pair may also name the tile itself or one that is no portal.
            n.StairLocalDir = dirs[next(6)];
            n.PortalPairNodeId = next(30);
            nodes.push_back(n);
        }
        const LevelDefinition level = LevelOf(nodes);
        const AdjacencyMap fast = PuzzleGraphEngine::BuildAdjacency(level, PuzzleState());
        const auto plain = Reference::BuildAdjacency(level, PuzzleState());
        ASSERT_EQ(fast.Entries().size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(fast.Entries()[i].Edges, plain[i].second)
                << "round " << round << " node " << plain[i].first;
        }
    }
}

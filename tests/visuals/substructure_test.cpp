/*
 * Checks the supports that hang below a tile, built from a node's kind, visual style, depth and
 * position together with a theme. Kind and style select one of three base classes, depth sets how
 * many parts are stacked, and position reaches the rock crags through a seed. Node and Sub hold
 * everything else constant, so two meshes can be compared to isolate a single input. Part counts
 * are read back from vertex totals, which ties these tests to the vertex cost and append order of
 * each part.
 */
#include "visuals/TangMeshFactory.h"

#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Qiluan;
using Core::ArchTheme;
using Core::NodeKind;
using Core::TileVisualStyle;
using MeshChecks::AllThemes;
using Visuals::TangMeshFactory;

namespace {

// The fixed id and position give the same seed, 46, for every node made here, so meshes differ
// only by the arguments unless a test edits the node. The id also appears as the suffix 11 in mesh
// names.
Core::NodeDef Node(NodeKind kind, int32_t depth, TileVisualStyle style = TileVisualStyle::Marble) {
    Core::NodeDef n;
    n.Id = 11;
    n.LocalPos = {2, 1, -3};
    n.Kind = kind;
    n.VisualStyle = style;
    n.PillarDepth = depth;
    return n;
}

// Uses the default palette throughout, so colours cannot cause a difference between two meshes.
Engine::MeshData Sub(const Core::NodeDef& node, ArchTheme theme) {
    return TangMeshFactory::BuildArchitecturalSubstructure(node, theme, Core::PaletteDef{});
}

} // namespace

TEST(Substructure, NamedByThemeAndNodeAndHangingJustBelowTheTile) {
    for (const ArchTheme theme : AllThemes) {
        for (const NodeKind kind : {NodeKind::Walkable, NodeKind::AltarSeal, NodeKind::Goal}) {
            // The depths fall on both sides of the points where parts are added, so the name and
            // bounds checks also cover bases of different heights.
            for (const int32_t depth : {0, 1, 2, 5, 7, 9, 14}) {
                const Engine::MeshData mesh = Sub(Node(kind, depth), theme);
                EXPECT_EQ(mesh.Name, "Substructure_" + TangMeshFactory::ThemeName(theme) + "_11");
                ASSERT_TRUE(MeshChecks::WellFormed(mesh));
                EXPECT_LE(mesh.LocalBounds.Max.y, -0.37f + 1e-5f) << mesh.Name << " depth " << depth;
                // Together with the line above, this keeps the top within a 0.04 band. The support
                // can neither rise into the tile nor hang visibly detached from it.
                EXPECT_GE(mesh.LocalBounds.Max.y, -0.41f - 1e-5f) << mesh.Name << " depth " << depth;
                EXPECT_LE(mesh.LocalBounds.Max.x, 0.7f) << mesh.Name;
            }
        }
    }
}

TEST(Substructure, NodeKindAndStyleChooseTheBase) {
    // Same id and position, so any difference comes from the class alone.
    const Core::NodeDef plain = Node(NodeKind::Walkable, 4);
    // These three nodes stand for the base classes, and the table below compares other nodes with
    // them.
    const Core::NodeDef seal = Node(NodeKind::ToggleSeal, 4);
    const Core::NodeDef tall = Node(NodeKind::Start, 4);
    struct Case {
        Core::NodeDef node;
        const Core::NodeDef* sameAs;
    };
    // The kind is decided before the style. PavilionEave turns a Walkable or Stair node into the
    // tall class, but a Portal with that style keeps the seal base. JadeBridge leaves a Walkable
    // node plain.
    const Case cases[] = {
        {Node(NodeKind::Walkable, 4, TileVisualStyle::PavilionEave), &tall},
        {Node(NodeKind::Portal, 4, TileVisualStyle::PavilionEave), &seal},
        {Node(NodeKind::AltarSeal, 4), &seal},
        {Node(NodeKind::PulseSeal, 4), &seal},
        {Node(NodeKind::Portal, 4), &seal},
        {Node(NodeKind::Decorative, 4), &tall},
        {Node(NodeKind::Goal, 4), &tall},
        {Node(NodeKind::Stair, 4), &plain},
        {Node(NodeKind::Stair, 4, TileVisualStyle::PavilionEave), &tall},
        {Node(NodeKind::Walkable, 4, TileVisualStyle::JadeBridge), &plain},
    };
    for (const ArchTheme theme : AllThemes) {
        // The classes must differ from one another first, or the equality checks below would prove
        // nothing.
        EXPECT_FALSE(MeshChecks::SameGeometry(Sub(plain, theme), Sub(seal, theme)));
        EXPECT_FALSE(MeshChecks::SameGeometry(Sub(plain, theme), Sub(tall, theme)));
        EXPECT_FALSE(MeshChecks::SameGeometry(Sub(seal, theme), Sub(tall, theme)));
        for (const Case& c : cases) {
            EXPECT_TRUE(MeshChecks::SameGeometry(Sub(c.node, theme), Sub(*c.sameAs, theme)))
                << TangMeshFactory::ThemeName(theme) << " kind " << static_cast<int>(c.node.Kind) << " style "
                << static_cast<int>(c.node.VisualStyle);
        }
    }
}

TEST(Substructure, StarBronzeDrumsGrowWithDepth) {
    struct Case {
        int32_t depth;
        size_t drums;
    };
    // The count never drops below two here. It rises to three between depths 5 and 6 and to four
    // between 8 and 9, and depth 20 still gives four.
    for (const Case c :
         {Case{0, 2}, Case{1, 2}, Case{3, 2}, Case{5, 2}, Case{6, 3}, Case{8, 3}, Case{9, 4}, Case{20, 4}}) {
        const Engine::MeshData mesh = Sub(Node(NodeKind::Goal, c.depth), ArchTheme::YingxianStarBronze);
        // Each drum and its ring are octagonal frustums (80 vertices each), then one finial.
        EXPECT_EQ(mesh.Positions.size(), 160u * c.drums + 80u) << "depth " << c.depth;
        // Drums hang 1.15 apart from y = -0.37; the finial ends 1.1 below the last one.
        EXPECT_NEAR(mesh.LocalBounds.Min.y, -0.37f - 1.15f * static_cast<float>(c.drums) - 1.1f, 1e-4f);
    }
}

TEST(Substructure, MoonPalaceStoreysGrowWithDepth) {
    struct Case {
        int32_t depth;
        size_t storeys;
    };
    // Depths 6 and 7 lie on either side of the step from two storeys to three. Three storeys give
    // 144 * 3 + 120 = 552 vertices and a lowest point of -0.37 - 4.35 - 2.2 = -6.92.
    for (const Case c : {Case{1, 2}, Case{6, 2}, Case{7, 3}, Case{12, 3}}) {
        const Engine::MeshData mesh = Sub(Node(NodeKind::Start, c.depth), ArchTheme::GuanghanWhiteJade);
        // Six boxes per storey (body, two window frames, two panes, ring), then a crag.
        EXPECT_EQ(mesh.Positions.size(), 144u * c.storeys + 120u) << "depth " << c.depth;
        // The crag hangs from the last storey's floor and is 2.2 long.
        EXPECT_NEAR(mesh.LocalBounds.Min.y, -0.37f - 1.45f * static_cast<float>(c.storeys) - 2.2f, 1e-4f);
    }
    // Windows only on the two faces the camera sees: -x and -z.
    const Engine::MeshData mesh = Sub(Node(NodeKind::Start, 2), ArchTheme::GuanghanWhiteJade);
    // Box 0 is the first storey's body, so boxes 1 and 2 are its window frames, one for each
    // visible face.
    const MeshChecks::BoxExtent xWindow = MeshChecks::BoxAt(mesh, 24);
    const MeshChecks::BoxExtent zWindow = MeshChecks::BoxAt(mesh, 48);
    // Testing the maximum puts the whole frame on the negative side, not just its outer edge.
    EXPECT_LT(xWindow.Max.x, -0.4f);
    EXPECT_LT(zWindow.Max.z, -0.4f);
}

TEST(Substructure, ImperialColumnRingsEveryStepDown) {
    struct Case {
        int32_t depth;
        std::vector<float> ringY;
    };
    // Rings are 1.05 apart and the first stays at -2.81 whatever the depth; going deeper only adds
    // rings underneath.
    const Case cases[] = {{1, {-2.81f}},
                          {2, {-2.81f}},
                          {3, {-2.81f}},
                          {5, {-2.81f, -3.86f, -4.91f}},
                          {9, {-2.81f, -3.86f, -4.91f, -5.96f, -7.01f}}};
    for (const Case& c : cases) {
        const Engine::MeshData mesh = Sub(Node(NodeKind::Goal, c.depth), ArchTheme::DamingSumeruImperial);
        // Three boxes, one arch tier (14 boxes) and the column (decagon, 100 vertices) precede the rings.
        const size_t first = 17 * 24 + 100;
        ASSERT_EQ(mesh.Positions.size(), first + 100u * c.ringY.size()) << "depth " << c.depth;
        for (size_t r = 0; r < c.ringY.size(); ++r) {
            const MeshChecks::YRange ring = MeshChecks::YExtent(mesh, first + 100 * r, 100);
            // The midpoint gives the ring's centre height without depending on how thick the ring
            // is.
            EXPECT_NEAR((ring.Min + ring.Max) / 2.0f, c.ringY[r], 1e-4f)
                << "depth " << c.depth << " ring " << r;
        }
    }
}

TEST(Substructure, PenglaiTallBaseStiltsAndCragFollowDepth) {
    const Engine::MeshData mesh = Sub(Node(NodeKind::Goal, 5), ArchTheme::HangingTemplePenglai);
    // Box, four posts 2.4 long from y = -0.51, two brace rings, then the crag.
    const MeshChecks::YRange posts = MeshChecks::YExtent(mesh, 24, 240);
    EXPECT_NEAR(posts.Max, -0.51f, 1e-5f);
    EXPECT_NEAR(posts.Max - posts.Min, 2.4f, 1e-5f);
    // The two brace rings are four boxes each, which puts the crag at vertex 456.
    const size_t crag = 24 + 240 + 2 * 4 * 24;
    ASSERT_EQ(mesh.Positions.size(), crag + 120u);
    // The posts end at -0.51 - 2.4 = -2.91, so their feet are sunk 0.18 into the rock.
    EXPECT_NEAR(mesh.Positions[crag].y, -2.73f, 1e-5f);             // centre of the crag's flat top
    EXPECT_NEAR(mesh.Positions[crag + 7].y, -2.73f - 2.75f, 1e-5f); // its tip
}

TEST(Substructure, ShallowDepthsBehaveLikeOneAndAHalf) {
    for (const ArchTheme theme : AllThemes) {
        for (const NodeKind kind : {NodeKind::Walkable, NodeKind::PulseSeal, NodeKind::Decorative}) {
            // Depth 0 is the reference. Depth 1 and a negative depth must give the same support,
            // so a small or negative value cannot shrink or invert it.
            const Engine::MeshData none = Sub(Node(kind, 0), theme);
            EXPECT_TRUE(MeshChecks::SameGeometry(none, Sub(Node(kind, 1), theme)));
            EXPECT_TRUE(MeshChecks::SameGeometry(none, Sub(Node(kind, -3), theme)));
        }
    }
}

TEST(Substructure, PositionChangesTheCragsThroughTheSeed) {
    for (const ArchTheme theme : {ArchTheme::HangingTemplePenglai, ArchTheme::GuanghanWhiteJade}) {
        for (const NodeKind kind : {NodeKind::Walkable, NodeKind::ToggleSeal, NodeKind::Goal}) {
            Core::NodeDef a = Node(kind, 4);
            Core::NodeDef b = a;
            // One step in x adds 13 to the seed, taking it from 46 to 59.
            b.LocalPos.X += 1;
            EXPECT_FALSE(MeshChecks::SameGeometry(Sub(a, theme), Sub(b, theme)));
            // Height does not enter the seed.
            Core::NodeDef c = a;
            // Nodes stacked at the same x and z therefore get identical crags if the rest matches.
            c.LocalPos.Y += 5;
            EXPECT_TRUE(MeshChecks::SameGeometry(Sub(a, theme), Sub(c, theme)));
        }
    }
}

TEST(Substructure, PlacementSeedIsTheMagnitudeOfTheWeightedSum) {
    struct Case {
        int32_t id;
        int32_t x;
        int32_t z;
        int32_t seed;
    };
    // The weights are 7 for the id, 13 for x and 19 for z. The second case is 21 - 26 + 19 = 14,
    // and the third is -13 with its sign dropped.
    for (const Case c : {Case{0, 0, 0, 0}, Case{3, -2, 1, 14}, Case{0, -1, 0, 13}, Case{1, 1, 1, 39},
                         Case{0, 0, -5, 95}, Case{255, -40, 40, 2025}}) {
        Core::NodeDef n;
        n.Id = c.id;
        n.LocalPos = {c.x, 9, c.z};
        EXPECT_EQ(TangMeshFactory::PlacementSeed(n), c.seed) << c.id << " " << c.x << " " << c.z;
    }
    // Sums that overflow wrap in 32 bits and still give a usable, non-negative seed.
    Core::NodeDef huge;
    // The position part is 32 * (2^31 - 1), which wraps to -32 in 32 bits, so the sum passes
    // through both the overflow and the sign handling.
    huge.LocalPos = {INT32_MAX, 0, INT32_MAX};
    EXPECT_GE(TangMeshFactory::PlacementSeed(huge), 0);
    // Builds a full mesh as well, because the seed must also work where the crag's shape is
    // derived from it.
    ASSERT_TRUE(MeshChecks::WellFormed(Sub(huge, ArchTheme::HangingTemplePenglai)));
}

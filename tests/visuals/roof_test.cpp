/*
 * Checks the sweeping-roof helper by itself, then the complete roofs that BuildTangPagodaRoof
 * makes for each architectural theme. The helper tests fix the vertex order and the cost of a
 * ribbed roof, 228 vertices, and the tier test relies on that same figure. Finished roofs are
 * judged by name, bounds, vertex count, radii and colours. Offsets into them assume that parts are
 * appended from the bottom up, so a change in build order needs matching changes here.
 */
#include "visuals/TangMeshFactory.h"

#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace Qiluan;
using Core::ArchTheme;
using Visuals::Color;
using Visuals::TangMeshFactory;
using MeshBuilder = TangMeshFactory::MeshBuilder;

namespace {

// Distance from the vertical axis, ignoring height. It equals a ring's radius only for parts
// centred on x = z = 0.
float Radius(const glm::vec3& p) {
    return std::sqrt(p.x * p.x + p.z * p.z);
}

} // namespace

TEST(Roof, SweepingRoofIsNineQuadsPlusEightBoxesOfRibs) {
    const Color gold{0.9f, 0.7f, 0.3f, 1};
    const Color teal{0.2f, 0.5f, 0.4f, 1};
    MeshBuilder bare;
    TangMeshFactory::AddTangSweepingRoof(bare, 1.0f, 1.3f, 0.8f, 0.4f, 0.1f, gold, teal, false);
    // Eight sloping faces and one soffit, with four vertices per quad.
    EXPECT_EQ(bare.Verts.size(), 36u);
    MeshBuilder ribbed;
    TangMeshFactory::AddTangSweepingRoof(ribbed, 1.0f, 1.3f, 0.8f, 0.4f, 0.1f, gold, teal, true);
    EXPECT_EQ(ribbed.Verts.size(), 36u + 192u);
    // Ribs must be appended after the plain roof and leave its vertices untouched; the comparison
    // is exact.
    EXPECT_EQ(std::vector<glm::vec3>(ribbed.Verts.begin(), ribbed.Verts.begin() + 36), bare.Verts);
    // The eight roof faces slope outwards and upwards; the soffit faces down.
    for (size_t q = 0; q < 8; ++q) {
        EXPECT_GT(bare.Norms[4 * q].y, 0.0f) << "face " << q;
    }
    // Vertex 32 opens the ninth quad, directly after the eight faces.
    EXPECT_EQ(bare.Norms[32], glm::vec3(0, -1, 0));
    // Corners are lifted, midpoints stay at y0.
    EXPECT_FLOAT_EQ(bare.Verts[0].y, 1.1f);
    // Vertices 0 and 3 are the two eave ends of the first quad: the corner at 1.0 + 0.1 lift and
    // the middle of the side.
    EXPECT_FLOAT_EQ(bare.Verts[3].y, 1.0f);
    EXPECT_TRUE(MeshChecks::WellFormed(ribbed.ToMesh("Roof")));
}

TEST(Roof, SteepCapHasMidpointsFourPercentInside) {
    MeshBuilder cap;
    // The lift is 0 here, so the eave's inward curve is tested apart from any change in height.
    TangMeshFactory::AddTangSweepingRoof(cap, 2.0f, 2.4f, 0.5f, 0.07f, 0.0f, {1, 1, 1, 1}, {1, 1, 1, 1},
                                         false);
    ASSERT_EQ(cap.Verts.size(), 36u);
    // First quad: corner (-h0, y0, -h0) ... midpoint (0, y0, -0.96 h0).
    EXPECT_EQ(cap.Verts[0], glm::vec3(-0.5f, 2.0f, -0.5f));
    // The half width of 0.5 times 0.96 gives 0.48.
    EXPECT_FLOAT_EQ(cap.Verts[3].z, -0.48f);
    EXPECT_FLOAT_EQ(cap.Verts[3].y, 2.0f);
    EXPECT_FLOAT_EQ(cap.Verts[1].x, -0.07f);
    EXPECT_FLOAT_EQ(cap.Verts[1].y, 2.4f);
}

// Two themes have names of their own; the other three share a prefix followed by the theme's name.
TEST(Roof, NamesFollowTheTheme) {
    const Core::PaletteDef pal;
    EXPECT_EQ(TangMeshFactory::BuildTangPagodaRoof(pal, ArchTheme::GuanghanWhiteJade).Name,
              "GuanghanMoonPavilion");
    EXPECT_EQ(TangMeshFactory::BuildTangPagodaRoof(pal, ArchTheme::YingxianStarBronze).Name,
              "YingxianOctagonalRoof");
    EXPECT_EQ(TangMeshFactory::BuildTangPagodaRoof(pal, ArchTheme::HangingTemplePenglai).Name,
              "TangPavilion_HangingTemplePenglai");
    EXPECT_EQ(TangMeshFactory::BuildTangPagodaRoof(pal, ArchTheme::DunhuangLotusArch).Name,
              "TangPavilion_DunhuangLotusArch");
    EXPECT_EQ(TangMeshFactory::BuildTangPagodaRoof(pal, ArchTheme::DamingSumeruImperial).Name,
              "TangPavilion_DamingSumeruImperial");
}

TEST(Roof, EveryRoofStandsOnTheTileAndIgnoresTheTierArgument) {
    for (const ArchTheme theme :
         {ArchTheme::HangingTemplePenglai, ArchTheme::YingxianStarBronze, ArchTheme::DunhuangLotusArch,
          ArchTheme::GuanghanWhiteJade, ArchTheme::DamingSumeruImperial}) {
        // Tier 1 is the reference that the other tier values, including 0 and a negative one, must
        // reproduce.
        const Engine::MeshData one = TangMeshFactory::BuildTangPagodaRoof({}, theme, 1);
        ASSERT_TRUE(MeshChecks::WellFormed(one));
        // The roof may start at the tile's top, y = 0.5, or less than 0.03 above it. Lower would
        // cut into the tile and higher would leave a visible gap.
        EXPECT_GE(one.LocalBounds.Min.y, 0.5f - 1e-5f) << one.Name;
        EXPECT_LT(one.LocalBounds.Min.y, 0.53f) << one.Name;
        for (const int tier : {0, 2, 3, -1}) {
            EXPECT_TRUE(MeshChecks::SameGeometry(one, TangMeshFactory::BuildTangPagodaRoof({}, theme, tier)));
        }
    }
}

TEST(Roof, OctagonalPagodaStoreysNarrowUpwards) {
    const Engine::MeshData roof = TangMeshFactory::BuildTangPagodaRoof({}, ArchTheme::YingxianStarBronze);
    // Plinth, then per storey a drum, an eave and a rim (80 vertices each), then the finial.
    ASSERT_EQ(roof.Positions.size(), 80u * (1 + 3 * 3 + 1));
    const float drums[3] = {0.36f, 0.29f, 0.22f};
    const float eaves[3] = {0.70f, 0.59f, 0.48f};
    for (size_t s = 0; s < 3; ++s) {
        // Skips the plinth and then 240 vertices per storey. Storey 1 has its drum at 320 and its
        // eave at 400.
        const size_t drum = 80 + 240 * s;
        EXPECT_NEAR(Radius(roof.Positions[drum]), drums[s], 1e-5f) << "storey " << s;
        EXPECT_NEAR(Radius(roof.Positions[drum + 80]), eaves[s], 1e-5f) << "storey " << s;
    }
}

TEST(Roof, SquarePavilionTiersByTheme) {
    struct Case {
        ArchTheme theme;
        float capTop;
    };
    // Top of the finial: cap top + 0.24 + half the finial's 0.28.
    for (const Case c :
         {Case{ArchTheme::HangingTemplePenglai, 2.61f}, Case{ArchTheme::DunhuangLotusArch, 2.61f},
          Case{ArchTheme::DamingSumeruImperial, 3.22f}}) {
        const Engine::MeshData roof = TangMeshFactory::BuildTangPagodaRoof({}, c.theme);
        // The finial's centre is 0.24 above the cap and half its height is 0.14. A two-tier roof
        // therefore ends at 2.61 + 0.38 = 2.99 and the three-tier one at 3.60.
        EXPECT_NEAR(roof.LocalBounds.Max.y, c.capTop + 0.24f + 0.14f, 1e-4f) << roof.Name;
    }
    // Subtracting the totals cancels the parts both pavilions share, leaving the 276 vertices of
    // the extra tier.
    const size_t two =
        TangMeshFactory::BuildTangPagodaRoof({}, ArchTheme::HangingTemplePenglai).Positions.size();
    const size_t three =
        TangMeshFactory::BuildTangPagodaRoof({}, ArchTheme::DamingSumeruImperial).Positions.size();
    // One more tier: a beam, a ribbed roof and a storey wall.
    EXPECT_EQ(three - two, 24u + 36u + 192u + 24u);
}

TEST(Roof, LotusArchPavilionIgnoresThePalettesVermilion) {
    Core::PaletteDef loud;
    // Pure blue stands out from the other roof colours, so finding it shows that the palette entry
    // was used.
    loud.VermilionWallHex = "#0000FF";
    auto usesBlue = [](const Engine::MeshData& m) {
        for (const glm::vec4& c : m.Colors) {
            // Red and green stay at zero when pure blue is darkened, so shaded faces still match
            // as long as blue is above 0.5.
            if (c.r < 0.01f && c.g < 0.01f && c.b > 0.5f) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(usesBlue(TangMeshFactory::BuildTangPagodaRoof(loud, ArchTheme::DunhuangLotusArch)));
    // Proves that the search can find blue; without it the check above would pass even if usesBlue
    // never returned true.
    EXPECT_TRUE(usesBlue(TangMeshFactory::BuildTangPagodaRoof(loud, ArchTheme::HangingTemplePenglai)));
    EXPECT_TRUE(
        MeshChecks::SameGeometry(TangMeshFactory::BuildTangPagodaRoof(loud, ArchTheme::DunhuangLotusArch),
                                 TangMeshFactory::BuildTangPagodaRoof({}, ArchTheme::DunhuangLotusArch)));
}

#include "visuals/TangMeshFactory.h"

#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using Qiluan::Visuals::Color;
using MeshBuilder = Qiluan::Visuals::TangMeshFactory::MeshBuilder;

namespace {

constexpr Color Red{0.8f, 0.2f, 0.1f, 1.0f};
constexpr Color Blue{0.1f, 0.3f, 0.9f, 1.0f};
constexpr Color Green{0.2f, 0.7f, 0.3f, 1.0f};

// Alpha is left out because the builder overwrites it with the occlusion value, which the tests
// check separately.
void ExpectRgb(const glm::vec4& actual, const Color& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
}

// Every face of a convex solid must face away from its centre, or back-face culling hides it.
void ExpectOutwardFaces(const MeshBuilder& mb, const glm::vec3& inside) {
    for (size_t t = 0; t < mb.Tris.size(); t += 3) {
        const auto i = static_cast<size_t>(mb.Tris[t]);
        const glm::vec3 centroid = (mb.Verts[i] + mb.Verts[static_cast<size_t>(mb.Tris[t + 1])] +
                                    mb.Verts[static_cast<size_t>(mb.Tris[t + 2])]) /
                                   3.0f;
        // The winding decides culling and the stored normal decides shading, so the two are
        // checked separately. A triangle without area has a zero cross product and fails the
        // strict comparison, so this helper suits only solids whose faces all have area.
        const glm::vec3 windingNormal =
            glm::cross(mb.Verts[static_cast<size_t>(mb.Tris[t + 1])] - mb.Verts[i],
                       mb.Verts[static_cast<size_t>(mb.Tris[t + 2])] - mb.Verts[i]);
        EXPECT_GT(glm::dot(windingNormal, centroid - inside), 0.0f)
            << "triangle " << t / 3 << " faces inwards";
        EXPECT_GT(glm::dot(mb.Norms[i], centroid - inside), 0.0f) << "normal of triangle " << t / 3;
    }
}

} // namespace

TEST(MeshBuilder, AoIsClampedAndReplacesTheColoursAlpha) {
    struct Case {
        float ao;
        float colourAlpha;
        float expected;
    };
    // Occlusion is held between 0.35 and 1: 0.1 and -4 rise to 0.35, and 1.3 drops to 1. The third
    // case shows that a colour alpha of 0.2 has no effect on the stored 0.9.
    for (const Case c : {Case{0.1f, 1.0f, 0.35f}, Case{1.3f, 1.0f, 1.0f}, Case{0.9f, 0.2f, 0.9f},
                         Case{0.35f, 0.0f, 0.35f}, Case{-4.0f, 1.0f, 0.35f}}) {
        MeshBuilder mb;
        mb.AddQuad({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0.5f, 0.6f, 0.7f, c.colourAlpha}, c.ao);
        mb.AddTri({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.6f, 0.7f, c.colourAlpha}, c.ao);
        ASSERT_EQ(mb.Colors.size(), 7u);
        for (const glm::vec4& col : mb.Colors) {
            EXPECT_FLOAT_EQ(col.a, c.expected) << "ao " << c.ao;
            EXPECT_FLOAT_EQ(col.g, 0.6f);
        }
    }
}

TEST(MeshBuilder, QuadsAndTrianglesAppendTheirOwnVertices) {
    MeshBuilder mb;
    mb.AddTri({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, Red);
    mb.AddQuad({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, Red);
    // The quad reuses none of the triangle's vertices, even where corners coincide.
    EXPECT_EQ(mb.Verts.size(), 7u);
    // The quad's indices start at 3, after the triangle's vertices, and split it along its first
    // and third corners: 3, 4, 5 and 3, 5, 6.
    EXPECT_EQ(mb.Tris, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    // cross(b - a, c - a) for (0,0,0), (0,1,0), (1,1,0) is (0,0,-1).
    EXPECT_EQ(mb.Norms[3], glm::vec3(0, 0, -1));
}

TEST(MeshBuilder, GradientQuadColoursLowerAndUpperEdges) {
    MeshBuilder mb;
    mb.AddQuadGradient({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, Red, Blue, 0.5f, 0.9f);
    // Corners 0 and 3 form the lower edge, 1 and 2 the upper one, so callers must pass them in
    // that order for the gradient to run upwards.
    ExpectRgb(mb.Colors[0], Red);
    ExpectRgb(mb.Colors[3], Red);
    ExpectRgb(mb.Colors[1], Blue);
    ExpectRgb(mb.Colors[2], Blue);
    EXPECT_FLOAT_EQ(mb.Colors[0].a, 0.5f);
    EXPECT_FLOAT_EQ(mb.Colors[3].a, 0.5f);
    EXPECT_FLOAT_EQ(mb.Colors[1].a, 0.9f);
    EXPECT_FLOAT_EQ(mb.Colors[2].a, 0.9f);
}

TEST(MeshBuilder, DegenerateFacesKeepAZeroNormal) {
    MeshBuilder mb;
    // The normal comes from the first three corners, which lie on one line here. Their cross
    // product is zero and must stay zero, since normalising it would yield NaN; the indices are
    // still written.
    mb.AddQuad({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, Red);
    mb.AddTri({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, Red);
    ASSERT_EQ(mb.Norms.size(), 7u);
    for (const glm::vec3& n : mb.Norms) {
        EXPECT_EQ(n, glm::vec3(0.0f));
    }
    EXPECT_EQ(mb.Tris.size(), 9u);
}

TEST(MeshBuilder, BoxHasTopThenBottomAndShadesItsSides) {
    MeshBuilder mb;
    mb.AddBox({0, 0, 0}, {1, 1, 1}, Red, Blue, Green, 1.0f, 0.9f, 0.7f);
    ASSERT_EQ(mb.Verts.size(), 24u);
    EXPECT_EQ(mb.Tris.size(), 36u);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(mb.Norms[v], glm::vec3(0, 1, 0));
        EXPECT_FLOAT_EQ(mb.Verts[v].y, 0.5f);
        ExpectRgb(mb.Colors[v], Red);
        EXPECT_EQ(mb.Norms[4 + v], glm::vec3(0, -1, 0));
        EXPECT_FLOAT_EQ(mb.Colors[4 + v].a, 0.7f);
        ExpectRgb(mb.Colors[4 + v], Blue * 0.65f + Green * 0.35f);
    }
    // Sides in the order -z, +z, -x, +x; lower corners darker (x 0.9) with the bottom AO.
    const glm::vec3 sideNormals[4] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    for (int f = 0; f < 4; ++f) {
        const size_t first = 8 + 4 * static_cast<size_t>(f);
        EXPECT_EQ(mb.Norms[first], sideNormals[f]);
        ExpectRgb(mb.Colors[first], Blue * 0.9f);
        EXPECT_FLOAT_EQ(mb.Colors[first].a, 0.7f);
        EXPECT_FLOAT_EQ(mb.Verts[first].y, -0.5f);
        ExpectRgb(mb.Colors[first + 1], Blue);
        EXPECT_FLOAT_EQ(mb.Colors[first + 1].a, 0.9f);
        EXPECT_FLOAT_EQ(mb.Verts[first + 1].y, 0.5f);
    }
    ExpectOutwardFaces(mb, {0, 0, 0});
}

// Nothing dark is baked into an underside: the shader shades what faces down, and a tile a mechanism turns
// over shows its underside lit, so it must not read as a hole.
TEST(MeshBuilder, BoxUndersideKeepsMostOfTheSideColourAndNoBakedShadow) {
    MeshBuilder mb;
    mb.AddBox({2, 3, 4}, {0.5f, 0.2f, 0.3f}, Red, 0.38f);
    // Single colour: sides and top take the colour, the given bottom 0.7 of it, of which the underside keeps
    // a third; it takes the side bottoms' AO, 0.88 of the given one.
    ExpectRgb(mb.Colors[0], Red);
    ExpectRgb(mb.Colors[4], Red * (1.0f - 0.35f * 0.3f));
    EXPECT_FLOAT_EQ(mb.Colors[4].a, 0.35f); // 0.38 x 0.88 clamps up to 0.35
    EXPECT_FLOAT_EQ(mb.Colors[8].a, 0.35f); // 0.38 x 0.88 clamps up to 0.35
    EXPECT_FLOAT_EQ(mb.Colors[9].a, 0.38f);
    ExpectOutwardFaces(mb, {2, 3, 4});
}

TEST(MeshBuilder, PrismCountsFollowTheCaps) {
    struct Case {
        float radiusBottom;
        float radiusTop;
        int sides;
        size_t vertices;
    };
    // Each side adds a quad of four vertices plus three for each cap whose radius is not zero: 6 ×
    // (4 + 3 + 3) = 60, 6 × 7 = 42 for a cone, and 8 × 10 = 80. Zero or negative side counts add
    // nothing.
    for (const Case c : {Case{0.5f, 0.4f, 6, 60}, Case{0.5f, 0.0f, 6, 42}, Case{0.0f, 0.4f, 6, 42},
                         Case{0.5f, 0.4f, 0, 0}, Case{0.5f, 0.4f, -3, 0}, Case{0.5f, 0.5f, 8, 80}}) {
        MeshBuilder mb;
        mb.AddPrism({0, 0, 0}, c.radiusBottom, c.radiusTop, 1.0f, c.sides, Red, Blue);
        EXPECT_EQ(mb.Verts.size(), c.vertices) << c.radiusBottom << " " << c.radiusTop << " " << c.sides;
        EXPECT_EQ(mb.Norms.size(), mb.Verts.size());
        EXPECT_EQ(mb.Colors.size(), mb.Verts.size());
    }
}

TEST(MeshBuilder, ConeEndsInAPointAndCapsAreInterleaved) {
    MeshBuilder mb;
    mb.AddPrism({1, 2, 3}, 0.5f, 0.0f, 1.0f, 6, Red, Blue, 0.9f);
    ASSERT_EQ(mb.Verts.size(), 42u);
    // Per side: quad (4) then the bottom fan triangle (3); upper quad corners all sit at the apex.
    for (size_t side = 0; side < 6; ++side) {
        const size_t q = side * 7;
        EXPECT_NEAR(glm::length(mb.Verts[q + 1] - glm::vec3(1, 2.5f, 3)), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::length(mb.Verts[q + 2] - glm::vec3(1, 2.5f, 3)), 0.0f, 1e-6f);
        ExpectRgb(mb.Colors[q], Blue * 0.88f);
        EXPECT_FLOAT_EQ(mb.Colors[q].a, 0.9f * 0.84f);
        // The bottom cap takes the side's lower colour and AO, with no shadow baked in.
        EXPECT_EQ(mb.Verts[q + 4], glm::vec3(1, 1.5f, 3));
        ExpectRgb(mb.Colors[q + 4], Blue * 0.88f);
        EXPECT_FLOAT_EQ(mb.Colors[q + 4].a, 0.9f * 0.84f);
        EXPECT_EQ(mb.Norms[q + 4], glm::vec3(0, -1, 0));
    }
}

TEST(MeshBuilder, PrismFacesPointOutwardsAndTopCapUsesTopColour) {
    MeshBuilder mb;
    mb.AddPrism({0, 0, 0}, 0.6f, 0.4f, 0.5f, 8, Red, Blue, 1.0f, 22.5f);
    ExpectOutwardFaces(mb, {0, 0, 0});
    // Side 0: quad then top triangle.
    ExpectRgb(mb.Colors[4], Red);
    EXPECT_NEAR(mb.Norms[4].y, 1.0f, 1e-6f);
    // The rotation offset turns the first ring point.
    EXPECT_NEAR(std::atan2(mb.Verts[0].z, mb.Verts[0].x), 22.5f * 3.14159265f / 180.0f, 1e-5f);
}

TEST(MeshBuilder, ToMeshCopiesEverythingUnderTheName) {
    MeshBuilder mb;
    mb.AddBox({0, 1, 0}, {2, 2, 4}, Red);
    const Qiluan::Engine::MeshData mesh = mb.ToMesh("Probe");
    EXPECT_EQ(mesh.Name, "Probe");
    EXPECT_EQ(mesh.Positions, mb.Verts);
    EXPECT_EQ(mesh.Normals, mb.Norms);
    EXPECT_EQ(mesh.Colors, mb.Colors);
    ASSERT_EQ(mesh.Indices.size(), mb.Tris.size());
    // The first face is indexed 0, 1, 2, 0, 2, 3, so its sixth index is 3.
    EXPECT_EQ(mesh.Indices[5], 3u);
    // A box is given by its centre and full size: (0, 1, 0) with (2, 2, 4) reaches 1, 1 and 2 to
    // either side.
    EXPECT_EQ(mesh.LocalBounds.Min, glm::vec3(-1, 0, -2));
    EXPECT_EQ(mesh.LocalBounds.Max, glm::vec3(1, 2, 2));
    EXPECT_TRUE(MeshChecks::WellFormed(mesh));
}

TEST(MeshBuilder, CompositePrimitivesStayWellFormed) {
    MeshBuilder stilts;
    stilts.AddHangingStilts(-0.5f, 1.0f, 0.3f, Red, Green, Blue);
    // Four posts, each a six-sided prism with both caps, at 60 vertices apiece.
    EXPECT_EQ(stilts.Verts.size(), 4u * 60u) << "stilts of height 1.1 or less have no braces";
    MeshBuilder braced;
    braced.AddHangingStilts(-0.5f, 3.0f, 0.3f, Red, Green, Blue);
    // Braces at -1.35 and -2.6 (while above -3.25): two rings of four boxes.
    EXPECT_EQ(braced.Verts.size(), 4u * 60u + 2u * 4u * 24u);
    MeshBuilder arch;
    arch.AddOpenArchTier(-0.37f, 1.2f, 0.44f, Red, Green, Blue);
    EXPECT_EQ(arch.Verts.size(), 14u * 24u);
    for (const MeshBuilder* mb : {&stilts, &braced, &arch}) {
        EXPECT_TRUE(MeshChecks::WellFormed(mb->ToMesh("Composite")));
    }
}

TEST(MeshBuilder, StiltBracesStopShortOfTheFootWhateverTheRounding) {
    // A ring that would sit exactly 0.25 above the foot is left out (heights 1.1, 2.35, 3.6), at any top
    // height; a little more height admits it.
    struct Case {
        float height;
        size_t rings;
    };
    for (const Case c :
         {Case{1.1f, 0}, Case{1.15f, 1}, Case{2.35f, 1}, Case{2.4f, 2}, Case{3.6f, 2}, Case{3.65f, 3}}) {
        // Sweeps 501 top heights from -4 to 1, because the sums at the exact limit round
        // differently at different heights and the ring count must not depend on that.
        for (int step = -400; step <= 100; ++step) {
            const float topY = 0.01f * static_cast<float>(step);
            MeshBuilder mb;
            mb.AddHangingStilts(topY, c.height, 0.3f, Red, Green, Blue);
            // Being fatal, this check also guards the reads below, which rely on the rings being
            // there.
            ASSERT_EQ(mb.Verts.size(), 4u * 60u + c.rings * 4u * 24u)
                << "height " << c.height << " top " << topY;
            // Rings hang 0.85 below the top, then every 1.25.
            const Qiluan::Engine::MeshData mesh = mb.ToMesh("Stilts");
            for (size_t r = 0; r < c.rings; ++r) {
                // The posts fill the first 240 vertices and each ring of four boxes takes 96 more,
                // so this picks the first box of ring r.
                const MeshChecks::BoxExtent brace = MeshChecks::BoxAt(mesh, 240 + 96 * r);
                EXPECT_NEAR((brace.Min.y + brace.Max.y) / 2.0f, topY - 0.85f - 1.25f * static_cast<float>(r),
                            1e-5f);
            }
        }
    }
}

TEST(MeshBuilder, CragTipAndJitterFollowTheSeed) {
    auto crag = [](int32_t seed) {
        MeshBuilder mb;
        mb.AddFloatingCrag(-0.5f, 2.0f, 0.4f, Red, Blue, Green, seed);
        return mb;
    };
    // Tip offset: ((seed mod 3) - 1, ((seed div 3) mod 3) - 1) x 0.06.
    struct Case {
        int32_t seed;
        float tipX;
        float tipZ;
    };
    // Seed 5 leaves remainder 2 and quotient 1, so the tip moves by (2 - 1) × 0.06 in x and not at
    // all in z.
    for (const Case c : {Case{0, -0.06f, -0.06f}, Case{4, 0.0f, 0.0f}, Case{8, 0.06f, 0.06f},
                         Case{5, 0.06f, 0.0f}, Case{6, -0.06f, 0.06f}}) {
        const MeshBuilder mb = crag(c.seed);
        ASSERT_EQ(mb.Verts.size(), 6u * 10u + 60u);
        // Third element of each side is the tip triangle, which starts at the tip.
        const glm::vec3 tip = mb.Verts[7];
        EXPECT_NEAR(tip.x, c.tipX, 1e-6f) << "seed " << c.seed;
        EXPECT_NEAR(tip.z, c.tipZ, 1e-6f) << "seed " << c.seed;
        EXPECT_FLOAT_EQ(tip.y, -2.5f);
        EXPECT_TRUE(MeshChecks::WellFormed(mb.ToMesh("Crag")));
    }
    // Different seeds change the shape, and the same seed must repeat it exactly, so a crag looks
    // the same each time it is built.
    EXPECT_NE(crag(1).Verts, crag(2).Verts);
    EXPECT_EQ(crag(5).Verts, crag(5).Verts);
}

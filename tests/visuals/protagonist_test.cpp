/*
 * Checks the geometry helpers behind the protagonist, then the body, halo and ribbon meshes built
 * for the figure. The helper tests append to a local MeshBuilder and read its raw vertices,
 * converting with ToMesh where the shared well-formedness check is wanted. Many assertions index
 * by append order, so reordering parts or changing the vertex count per face breaks them even if
 * the shape looks the same. The tests share no state and can run in any order.
 */
#include "visuals/TangMeshFactory.h"

#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <array>

using namespace Qiluan;
using Visuals::Color;
using Visuals::TangMeshFactory;
using MeshBuilder = TangMeshFactory::MeshBuilder;

namespace {

// Compares per axis so that a failure names the component that is off. The failure is reported at
// the lines in here, not at the caller's.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

// With only two control points the missing neighbours are the end points themselves. The uniform
// Catmull-Rom formula then reduces to a straight line whose speed varies.
TEST(CatmullRom, TwoPointsGiveTheEasedStraightSegment) {
    const std::array<glm::vec3, 2> ctrl{glm::vec3(1, 2, 3), glm::vec3(3, -2, 5)};
    for (const float u : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        // Runs from 0 to 1 with slope 0.5 at both ends. For u = 0.25 it gives 0.125 + 0.09375 -
        // 0.015625 = 0.203125, so x is 1 + 2 * 0.203125 = 1.40625.
        const float f = 0.5f * u + 1.5f * u * u - u * u * u;
        ExpectNear(TangMeshFactory::EvalCatmullRom(ctrl, u), ctrl[0] + (ctrl[1] - ctrl[0]) * f);
    }
}

TEST(CatmullRom, PassesThroughEndsAndClampsOutsideTheRange) {
    // Five points make four segments, so u = 0.5 falls on the joint between the second and third,
    // which is ctrl[2].
    const std::array<glm::vec3, 5> ctrl{glm::vec3(0, 0, 0), glm::vec3(1, 2, 0), glm::vec3(2, 0, 1),
                                        glm::vec3(3, 1, 1), glm::vec3(4, 4, 4)};
    ExpectNear(TangMeshFactory::EvalCatmullRom(ctrl, 0.0f), ctrl[0]);
    ExpectNear(TangMeshFactory::EvalCatmullRom(ctrl, 1.0f), ctrl[4]);
    // Outside 0..1 the curve must stop at its end points; extrapolating the cubic would run far
    // past them.
    ExpectNear(TangMeshFactory::EvalCatmullRom(ctrl, -3.0f), ctrl[0]);
    ExpectNear(TangMeshFactory::EvalCatmullRom(ctrl, 7.5f), ctrl[4]);
    // Interior control points are interpolated too.
    ExpectNear(TangMeshFactory::EvalCatmullRom(ctrl, 0.5f), ctrl[2]);
    // Too few points: a single point is returned as it is, none gives the origin.
    const std::array<glm::vec3, 1> one{glm::vec3(7, 8, 9)};
    ExpectNear(TangMeshFactory::EvalCatmullRom(one, 0.3f), one[0]);
    ExpectNear(TangMeshFactory::EvalCatmullRom({}, 0.3f), glm::vec3(0.0f));
}

TEST(SplineRibbon, RibbonAlongItsBiasAxisStaysWellFormed) {
    // The points run along z, the same direction as the bias passed below. The cross product of
    // tangent and bias is therefore zero and cannot supply a side vector.
    const std::array<glm::vec3, 3> straight{glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, 2)};
    MeshBuilder mb;
    TangMeshFactory::AddSmoothSplineRibbon(mb, straight, 0.1f, 0.05f, {1, 0, 0, 1}, {0, 0, 1, 1}, 6,
                                           {0, 0, 1});
    // Front and back quad per step.
    ASSERT_EQ(mb.Verts.size(), 6u * 2u * 4u);
    const Engine::MeshData mesh = mb.ToMesh("Ribbon");
    ASSERT_TRUE(MeshChecks::WellFormed(mesh));
    // Normalising a zero-length side would give NaN, and a NaN length fails this comparison.
    for (const glm::vec3& n : mesh.Normals) {
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
    // The side falls back to world right, so the ribbon spreads across x as well as y.
    EXPECT_GT(mesh.LocalBounds.Size().x, 0.02f);
    // The first two vertices span the ribbon at its start, so the width argument is the full
    // width, not the half width.
    EXPECT_NEAR(glm::length(mb.Verts[1] - mb.Verts[0]), 0.1f, 1e-5f);
    // Front and back of one step face opposite ways.
    EXPECT_NEAR(glm::dot(mb.Norms[0], mb.Norms[4]), -1.0f, 1e-5f);
}

// Covers no points, one point, a negative step count and zero steps. The calls share one builder,
// so a single stray vertex from any of them fails the final check.
TEST(SplineRibbon, DegenerateInputAppendsNothing) {
    const std::array<glm::vec3, 1> one{glm::vec3(0, 0, 0)};
    const std::array<glm::vec3, 2> two{glm::vec3(0, 0, 0), glm::vec3(0, 1, 0)};
    MeshBuilder mb;
    TangMeshFactory::AddSmoothSplineRibbon(mb, {}, 0.1f, 0.1f, {1, 1, 1, 1}, {1, 1, 1, 1}, 4, {0, 0, 1});
    TangMeshFactory::AddSmoothSplineRibbon(mb, one, 0.1f, 0.1f, {1, 1, 1, 1}, {1, 1, 1, 1}, 4, {0, 0, 1});
    TangMeshFactory::AddSmoothSplineRibbon(mb, two, 0.1f, 0.1f, {1, 1, 1, 1}, {1, 1, 1, 1}, -1, {0, 0, 1});
    TangMeshFactory::AddSmoothSplineRibbon(mb, two, 0.1f, 0.1f, {1, 1, 1, 1}, {1, 1, 1, 1}, 0, {0, 0, 1});
    EXPECT_TRUE(mb.Verts.empty());
}

TEST(TaperedLimb, VerticalLimbKeepsARoundCrossSection) {
    MeshBuilder mb;
    // The axis is parallel to world up, where a side vector taken from a cross product with up
    // would vanish and flatten the limb.
    TangMeshFactory::AddTaperedLimb(mb, {0, 0, 0}, {0, 1, 0}, 0.2f, 0.1f, 12, {1, 1, 1, 1}, {1, 1, 1, 1});
    ASSERT_EQ(mb.Verts.size(), 12u * 10u);
    for (size_t k = 0; k < 12; ++k) {
        // Each side takes ten vertices; the first lies on the start ring and the second on the end
        // ring.
        const size_t q = k * 10;
        EXPECT_NEAR(glm::length(mb.Verts[q]), 0.2f, 1e-5f);
        EXPECT_NEAR(glm::length(mb.Verts[q + 1] - glm::vec3(0, 1, 0)), 0.1f, 1e-5f);
        EXPECT_NEAR(mb.Verts[q].y, 0.0f, 1e-6f);
    }
    EXPECT_TRUE(MeshChecks::WellFormed(mb.ToMesh("Limb")));
    MeshBuilder none;
    // The end points are 0.0005 apart, not equal, so the limb must reject very short axes as well
    // as zero-length ones.
    TangMeshFactory::AddTaperedLimb(none, {1, 1, 1}, {1, 1, 1.0005f}, 0.2f, 0.1f, 12, {1, 1, 1, 1},
                                    {1, 1, 1, 1});
    EXPECT_TRUE(none.Verts.empty());
}

TEST(LatheBody, GownProfileCountsAndAoRisesToTheNeck) {
    // Ambient occlusion is carried in the colour's alpha. The gown takes 880 + 60 = 940 vertices,
    // and being first it can be indexed from 0.
    const Engine::MeshData body = TangMeshFactory::BuildProtagonistMesh();
    // The gown is built first: 11 bands of 20 quads, then 20 bottom triangles.
    constexpr size_t gown = 11 * 20 * 4 + 20 * 3;
    ASSERT_GT(body.Positions.size(), gown);
    EXPECT_FLOAT_EQ(body.Colors[0].a, 0.84f);            // hem
    // Index 877 is the second vertex of the last quad, which starts at 876.
    EXPECT_FLOAT_EQ(body.Colors[gown - 60 - 3].a, 1.0f); // upper edge of the last band, at the neck
    for (size_t i = gown - 60; i < gown; ++i) {
        EXPECT_EQ(body.Normals[i], glm::vec3(0, -1, 0)) << "bottom cap faces down";
        EXPECT_FLOAT_EQ(body.Colors[i].a, 0.6f);
    }
    // Unequal profiles are cut to the shortest; no rings or no sides give nothing.
    MeshBuilder mb;
    const std::array<float, 3> ys{0, 1, 2};
    const std::array<float, 2> radii{1, 1};
    const std::array<Color, 3> cols{Color(1), Color(1), Color(1)};
    // Only two radii are given, so two rings remain and make one band: 4 quads and 4 bottom
    // triangles, 28 vertices.
    TangMeshFactory::AddLatheBody(mb, ys, radii, cols, 4);
    EXPECT_EQ(mb.Verts.size(), 4u * 4u + 4u * 3u);
    MeshBuilder empty;
    TangMeshFactory::AddLatheBody(empty, ys, radii, cols, 0);
    TangMeshFactory::AddLatheBody(empty, {}, radii, cols, 8);
    EXPECT_TRUE(empty.Verts.empty());
}

TEST(Protagonist, ThreeMeshesOfTheRightSizeAndName) {
    const Engine::MeshData body = TangMeshFactory::BuildProtagonistMesh();
    const Engine::MeshData halo = TangMeshFactory::BuildProtagonistHaloMesh();
    const Engine::MeshData ribbons = TangMeshFactory::BuildProtagonistRibbonsMesh();
    EXPECT_EQ(body.Name, "TangProtagonist_YunShang");
    EXPECT_EQ(halo.Name, "YunShang_CelestialHalo");
    EXPECT_EQ(ribbons.Name, "YunShang_CelestialRibbons");
    for (const Engine::MeshData* m : {&body, &halo, &ribbons}) {
        EXPECT_TRUE(MeshChecks::WellFormed(*m));
    }
    // About 1.25 tall, standing on the ground, facing +z: the forehead ornament leads.
    EXPECT_NEAR(body.LocalBounds.Min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(body.LocalBounds.Max.y, 1.25f, 0.02f);
    // Compares the reach in front with the reach behind, so a figure turned round to face -z
    // fails.
    EXPECT_GT(body.LocalBounds.Max.z, -body.LocalBounds.Min.z);
    // The streamers trail towards -z, on both sides.
    EXPECT_LT(ribbons.LocalBounds.Min.z, -0.4f);
    EXPECT_LT(ribbons.LocalBounds.Min.x, -0.4f);
    EXPECT_GT(ribbons.LocalBounds.Max.x, 0.4f);
}

TEST(Protagonist, HaloLiesInTheXYPlaneAndShowsBothSides) {
    const Engine::MeshData halo = TangMeshFactory::BuildProtagonistHaloMesh();
    EXPECT_LE(std::abs(halo.LocalBounds.Min.z), 0.008f + 1e-6f);
    EXPECT_LE(std::abs(halo.LocalBounds.Max.z), 0.008f + 1e-6f);
    size_t towards = 0, away = 0;
    for (const glm::vec3& n : halo.Normals) {
        // The 0.99 limit counts only faces lying almost flat in the plane, leaving out edges that
        // point sideways.
        towards += n.z < -0.99f ? 1 : 0;
        away += n.z > 0.99f ? 1 : 0;
    }
    // Needed because the equality below would also hold with no flat faces at all.
    EXPECT_GT(towards, 0u);
    EXPECT_EQ(towards, away);
    // The rays reach 0.355 from the centre.
    EXPECT_NEAR(halo.LocalBounds.Max.x, 0.355f, 1e-5f);
}

// Builds each mesh twice in one process, which exposes state carried over from one call to the
// next.
TEST(Protagonist, BuildingIsDeterministic) {
    EXPECT_TRUE(MeshChecks::SameGeometry(TangMeshFactory::BuildProtagonistMesh(),
                                         TangMeshFactory::BuildProtagonistMesh()));
    EXPECT_TRUE(MeshChecks::SameGeometry(TangMeshFactory::BuildProtagonistRibbonsMesh(),
                                         TangMeshFactory::BuildProtagonistRibbonsMesh()));
}

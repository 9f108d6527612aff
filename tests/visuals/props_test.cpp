#include "visuals/TangMeshFactory.h"

#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <set>
#include <tuple>

using namespace Qiluan;
using Core::Int3;
using Visuals::TangMeshFactory;

// Four steps of three faces and the last of four, four vertices a face.
constexpr size_t StairStepVertices = 4u * 12u + 16u;

TEST(Stair, StepsAdvanceTowardsTheLocalDirection) {
    struct Case {
        Int3 dir;
        glm::vec3 rise; // unit direction in which step centres advance
    };
    const Case cases[] = {{Int3::Right, {1, 0, 0}},  {Int3::Left, {-1, 0, 0}}, {Int3::Forward, {0, 0, 1}},
                          {Int3::Back, {0, 0, -1}},  {Int3::Up, {1, 0, 0}},    {Int3{2, 0, 0}, {1, 0, 0}},
                          {Int3{0, 0, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        const Engine::MeshData stair = TangMeshFactory::BuildStairTile(c.dir, {});
        EXPECT_EQ(stair.Name, "TangStair");
        ASSERT_TRUE(MeshChecks::WellFormed(stair));
        // Steps keep only the faces that lie against nothing: top, bottom and riser (the last also its back).
        ASSERT_EQ(stair.Positions.size(), StairStepVertices + 4u * 24u);
        const bool alongZ = c.rise.z != 0.0f;
        for (size_t i = 0; i < 5; ++i) {
            const MeshChecks::BoxExtent step = MeshChecks::BoxAt(stair, 12 * i, i == 4 ? 16 : 12);
            const glm::vec3 size = step.Max - step.Min;
            const glm::vec3 center = (step.Max + step.Min) * 0.5f;
            EXPECT_NEAR(alongZ ? size.z : size.x, 0.2f, 1e-5f) << c.dir.ToString();
            // Exactly between the side walls' inner faces.
            EXPECT_NEAR(alongZ ? size.x : size.z, 0.82f, 1e-5f) << c.dir.ToString();
            EXPECT_NEAR(glm::dot(center, c.rise), 0.2f * static_cast<float>(i + 1) - 0.6f, 1e-5f);
            // Every step stands on the tile's floor; the fifth is flush with the walking surface.
            EXPECT_NEAR(step.Min.y, -0.5f, 1e-5f);
            EXPECT_NEAR(step.Max.y, -0.5f + 0.2f * static_cast<float>(i + 1), 1e-5f);
        }
    }
}

// Two faces in one plane that overlap flicker against each other (a striped band in every theme's close-up):
// no two faces of a stair, whichever way it faces, may share a plane over any area.
TEST(Stair, NoTwoFacesShareAPlane) {
    struct Face {
        int Axis; // 0 x, 1 y, 2 z
        float Plane;
        glm::vec2 Min, Max; // extent in the other two axes
    };
    for (const Int3 dir : {Int3::Right, Int3::Left, Int3::Forward, Int3::Back}) {
        const Engine::MeshData stair = TangMeshFactory::BuildStairTile(dir, {});
        std::vector<Face> faces;
        for (size_t q = 0; q + 4 <= stair.Positions.size(); q += 4) {
            const glm::vec3 n = stair.Normals[q];
            const int axis = std::abs(n.x) > 0.9f   ? 0
                             : std::abs(n.y) > 0.9f ? 1
                             : std::abs(n.z) > 0.9f ? 2
                                                    : -1;
            if (axis < 0) {
                continue;
            }
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            Face f{axis, stair.Positions[q][axis], {1e9f, 1e9f}, {-1e9f, -1e9f}};
            for (size_t k = q; k < q + 4; ++k) {
                f.Min = glm::min(f.Min, glm::vec2(stair.Positions[k][a], stair.Positions[k][b]));
                f.Max = glm::max(f.Max, glm::vec2(stair.Positions[k][a], stair.Positions[k][b]));
            }
            faces.push_back(f);
        }
        for (size_t i = 0; i < faces.size(); ++i) {
            for (size_t j = i + 1; j < faces.size(); ++j) {
                const Face& f = faces[i];
                const Face& g = faces[j];
                if (f.Axis != g.Axis || std::abs(f.Plane - g.Plane) > 1e-5f) {
                    continue;
                }
                const glm::vec2 lo = glm::max(f.Min, g.Min);
                const glm::vec2 hi = glm::min(f.Max, g.Max);
                EXPECT_FALSE(hi.x - lo.x > 1e-5f && hi.y - lo.y > 1e-5f)
                    << dir.ToString() << ": faces " << i << " and " << j << " overlap in plane " << f.Axis
                    << " = " << f.Plane;
            }
        }
    }
}

TEST(Stair, WallsAndPostCapsSpanTheirHeights) {
    const Engine::MeshData stair = TangMeshFactory::BuildStairTile(Int3::Forward, {});
    // After the five steps: wall, cap, wall, cap.
    for (const size_t first : {StairStepVertices, StairStepVertices + 2u * 24u}) {
        const MeshChecks::BoxExtent wall = MeshChecks::BoxAt(stair, first);
        EXPECT_NEAR(wall.Min.y, -0.51f, 1e-5f);
        EXPECT_NEAR(wall.Max.y, 0.43f, 1e-5f);
        // Walls run along the rise (z here) at the sides (x = +-0.46).
        EXPECT_NEAR(wall.Max.z - wall.Min.z, 1.0f, 1e-5f);
        EXPECT_NEAR(std::abs(wall.Min.x + wall.Max.x) / 2.0f, 0.46f, 1e-5f);
        const MeshChecks::BoxExtent cap = MeshChecks::BoxAt(stair, first + 24);
        EXPECT_NEAR(cap.Min.y, 0.41f, 1e-5f);
        EXPECT_NEAR(cap.Max.y, 0.63f, 1e-5f);
        // Posts stand at the top end of the stair.
        EXPECT_NEAR((cap.Min.z + cap.Max.z) / 2.0f, 0.42f, 1e-5f);
    }
}

TEST(Props, NamesAndWellFormedness) {
    const Core::PaletteDef pal;
    const std::pair<Engine::MeshData, const char*> cases[] = {
        {TangMeshFactory::BuildWheelHandle(pal), "TangArmillaryRing"},
        {TangMeshFactory::BuildSliderHandle(pal), "JadeSliderHandle"},
        {TangMeshFactory::BuildMoonGate(pal), "TangMoonGate"},
        {TangMeshFactory::BuildSealSigil({1, 0.9f, 0.1f, 1}, {0.9f, 0.7f, 0.3f, 1}), "ImperialSealSigil"},
        {TangMeshFactory::BuildLotusCrown(pal), "GoldenLotusCrown"},
        {TangMeshFactory::BuildLantern(pal), "TangLantern"},
    };
    for (const auto& [mesh, name] : cases) {
        EXPECT_EQ(mesh.Name, name);
        EXPECT_TRUE(MeshChecks::WellFormed(mesh));
    }
}

TEST(Props, HandlesAreBuiltAroundTheirOwnOrigin) {
    const Engine::MeshData wheel = TangMeshFactory::BuildWheelHandle({});
    const Engine::MeshData slider = TangMeshFactory::BuildSliderHandle({});
    for (const Engine::MeshData* m : {&wheel, &slider}) {
        EXPECT_NEAR(m->LocalBounds.Center().x, 0.0f, 0.02f) << m->Name;
        EXPECT_NEAR(m->LocalBounds.Center().z, 0.0f, 0.02f) << m->Name;
        EXPECT_LT(m->LocalBounds.Min.y, 0.0f) << m->Name;
    }
    // The wheel is flat: 1.1 across with grips at 45 degrees; the slider a cube of 0.6 with studs.
    EXPECT_NEAR(wheel.LocalBounds.Max.x, 0.96f * std::cos(3.14159265f / 4.0f) + 0.15f, 0.03f);
    EXPECT_LT(wheel.LocalBounds.Size().y, 0.4f);
    EXPECT_NEAR(slider.LocalBounds.Min.x, -0.32f, 1e-5f); // stud on -x
    EXPECT_NEAR(slider.LocalBounds.Max.y, 0.32f, 1e-5f);  // stud on +y
    EXPECT_NEAR(slider.LocalBounds.Max.x, 0.3f, 1e-5f);   // no stud on +x, only the belt
}

TEST(Props, MoonGateSpansXAndFacesAlongZ) {
    const Engine::MeshData gate = TangMeshFactory::BuildMoonGate({});
    EXPECT_NEAR(gate.LocalBounds.Min.y, 0.5f, 1e-5f);
    // Plinths and posts stand at x = -0.36 then +0.36; the name plaque hangs on the -z face.
    for (const size_t box : {0u, 2u}) {
        const MeshChecks::BoxExtent left = MeshChecks::BoxAt(gate, 24 * box);
        const MeshChecks::BoxExtent right = MeshChecks::BoxAt(gate, 24 * (box + 1));
        EXPECT_NEAR((left.Min.x + left.Max.x) / 2.0f, -0.36f, 1e-5f);
        EXPECT_NEAR((right.Min.x + right.Max.x) / 2.0f, 0.36f, 1e-5f);
    }
    EXPECT_LT(MeshChecks::BoxAt(gate, 24 * 5).Max.z, -0.1f);
    // The jade pane follows the roof: a thin sheet in z between the posts.
    const MeshChecks::BoxExtent pane = MeshChecks::BoxAt(gate, gate.Positions.size() - 48);
    EXPECT_NEAR(pane.Max.z - pane.Min.z, 0.045f, 1e-5f);
    EXPECT_NEAR(pane.Max.x - pane.Min.x, 0.54f, 1e-5f);
}

TEST(Props, MoonGateRoofIsClosedAtTheRidge) {
    const Engine::MeshData gate = TangMeshFactory::BuildMoonGate({});
    // Some upward face at or above the ridge (y = 1.72) must cover the centre, or the sky shows through.
    bool covered = false;
    for (size_t t = 0; t < gate.Indices.size(); t += 3) {
        const glm::vec3& a = gate.Positions[gate.Indices[t]];
        const glm::vec3& b = gate.Positions[gate.Indices[t + 1]];
        const glm::vec3& c = gate.Positions[gate.Indices[t + 2]];
        if (gate.Normals[gate.Indices[t]].y < 0.5f || std::min({a.y, b.y, c.y}) < 1.72f - 1e-4f) {
            continue;
        }
        // Point-in-triangle test for the centre (0, 0) in the x-z plane.
        auto side = [](const glm::vec3& p, const glm::vec3& q) {
            return p.x * q.z - p.z * q.x;
        };
        const float d1 = side(b - a, -a), d2 = side(c - b, -b), d3 = side(a - c, -c);
        covered = covered || ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0));
    }
    EXPECT_TRUE(covered);
}

TEST(Props, SealSigilWithOneColourStillShowsThreeShades) {
    const glm::vec4 gold{0.9f, 0.7f, 0.3f, 1};
    const Engine::MeshData sigil = TangMeshFactory::BuildSealSigil(gold, gold);
    // Upward faces: the rim disc's top, the plate's top and the boss's top.
    std::set<std::tuple<float, float, float, float>> shades;
    for (size_t i = 0; i < sigil.Positions.size(); ++i) {
        if (sigil.Normals[i].y > 0.99f) {
            const glm::vec4& c = sigil.Colors[i];
            shades.insert({c.r, c.g, c.b, c.a});
        }
    }
    EXPECT_EQ(shades.size(), 3u);
    std::set<std::tuple<float, float, float>> rgb;
    for (const glm::vec4& c : sigil.Colors) {
        rgb.insert({c.r, c.g, c.b});
    }
    EXPECT_GE(rgb.size(), 3u);
}

TEST(Props, LotusCrownBudAndTwoSidedPetals) {
    const Engine::MeshData lotus = TangMeshFactory::BuildLotusCrown({});
    // Base (80), 16 outer and 16 inner petal triangles (96), two bud cones (80 each).
    ASSERT_EQ(lotus.Positions.size(), 80u + 96u + 160u);
    const MeshChecks::YRange bud = MeshChecks::YExtent(lotus, 176, 160);
    EXPECT_NEAR(bud.Min, 1.0f, 1e-5f);
    EXPECT_NEAR(bud.Max, 1.32f, 1e-5f);
    EXPECT_NEAR(lotus.LocalBounds.Max.y, 1.32f, 1e-5f);
    for (size_t p = 0; p < 16; ++p) {
        const size_t front = 80 + 6 * p;
        EXPECT_NEAR(glm::dot(lotus.Normals[front], lotus.Normals[front + 3]), -1.0f, 1e-5f) << "petal " << p;
        // The front is the brighter side.
        EXPECT_GT(lotus.Colors[front].r + lotus.Colors[front].g,
                  lotus.Colors[front + 3].r + lotus.Colors[front + 3].g);
    }
}

TEST(Props, LanternStandsOnItsOrigin) {
    const Engine::MeshData lantern = TangMeshFactory::BuildLantern({});
    EXPECT_NEAR(lantern.LocalBounds.Min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(lantern.LocalBounds.Max.y, 0.625f, 1e-5f);
}

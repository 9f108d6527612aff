/*
 * Checks that mesh winding, face normals and camera projection agree on which side of a surface is
 * the front. One test projects a cube through an isometric camera and sorts its faces by the sign
 * of their screen area. Another verifies the winding directly in model space, so a failure in the
 * first alone points to the camera rather than the meshes. The last one checks bounds and that the
 * vertex arrays have matching lengths.
 */
#include "TestSupport.h"

#include "engine/Camera.h"
#include "engine/Primitives.h"

#include <glm/geometric.hpp>

#include <set>
#include <tuple>

using namespace Qiluan::Engine;

namespace {

// Signed area of a triangle in normalised device coordinates (x right, y up): negative = clockwise.
float SignedArea(glm::vec4 a, glm::vec4 b, glm::vec4 c) {
    // Dividing by w takes clip space to normalised device coordinates, where the sign of the area
    // shows the winding on screen.
    const glm::vec2 pa = glm::vec2(a) / a.w, pb = glm::vec2(b) / b.w, pc = glm::vec2(c) / c.w;
    return 0.5f * ((pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y));
}

using Axis = std::tuple<int, int, int>;
// Rounding makes a nearly axis-aligned normal an exact integer key, so triangles of one face
// collapse into one set entry.
Axis ToAxis(glm::vec3 n) {
    return {int(std::round(n.x)), int(std::round(n.y)), int(std::round(n.z))};
}

} // namespace

TEST(Culling, IsometricCameraSeesExactlyTopMinusXAndMinusZFaces) {
    Time time;
    Scene scene(time);
    scene.SetScreenSize({540, 960});
    GameObject& o = scene.CreateObject("cam");
    Camera& cam = o.AddComponent<Camera>();
    cam.NearClip = -40.0f;
    cam.FarClip = 120.0f;
    // A 45 degree turn with a pitch of atan(1 / sqrt(2)), about 35.264 degrees, views all three
    // axes at the same angle.
    o.GetTransform().SetLocalEulerAngles({35.26439f, 45.0f, 0.0f});
    // Forward depends on the rotation, so the angles are set first. Backing off along it keeps the
    // origin, where the cube sits, in the centre of the view.
    o.GetTransform().SetLocalPosition(-o.GetTransform().Forward() * 28.0f);
    const glm::mat4 vp = cam.ViewProjection();

    const MeshData cube = Primitives::Cube();
    std::set<Axis> front, back;
    for (size_t t = 0; t + 2 < cube.Indices.size(); t += 3) {
        const uint32_t i0 = cube.Indices[t], i1 = cube.Indices[t + 1], i2 = cube.Indices[t + 2];
        const float area =
            SignedArea(vp * glm::vec4(cube.Positions[i0], 1), vp * glm::vec4(cube.Positions[i1], 1),
                       vp * glm::vec4(cube.Positions[i2], 1));
        // The renderer treats clockwise-on-screen as front (glFrontFace(GL_CW)) and culls the rest.
        (area < 0.0f ? front : back).insert(ToAxis(cube.Normals[i0]));
    }
    EXPECT_EQ(front, (std::set<Axis>{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}));
    EXPECT_EQ(back, (std::set<Axis>{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}));
}

TEST(Primitives, EveryTriangleWindsClockwiseSeenFromOutside) {
    // Clockwise from outside in a left-handed frame: cross(b - a, c - a) points away from the centre.
    for (PrimitiveType type : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder}) {
        const MeshData m = Primitives::Build(type);
        ASSERT_FALSE(m.Indices.empty());
        ASSERT_EQ(m.Indices.size() % 3, 0u);
        for (size_t t = 0; t < m.Indices.size(); t += 3) {
            const glm::vec3 a = m.Positions[m.Indices[t]], b = m.Positions[m.Indices[t + 1]],
                            c = m.Positions[m.Indices[t + 2]];
            const glm::vec3 n = glm::cross(b - a, c - a);
            // These solids are convex and centred on the origin, so the vector from the origin to
            // a triangle's centroid points outwards and can stand in for the outward normal.
            const glm::vec3 centroid = (a + b + c) / 3.0f;
            EXPECT_GT(glm::dot(n, centroid), 0.0f) << m.Name << " triangle " << t / 3;
        }
    }
    // The quad faces -z, towards a camera at its default orientation.
    const MeshData q = Primitives::Quad();
    // The quad lies in a plane through the origin, where the centroid test would give zero, so the
    // sign of z is checked instead.
    const glm::vec3 n = glm::cross(q.Positions[q.Indices[1]] - q.Positions[q.Indices[0]],
                                   q.Positions[q.Indices[2]] - q.Positions[q.Indices[0]]);
    EXPECT_LT(n.z, 0.0f);
}

TEST(Primitives, UnitSizes) {
    struct Case {
        PrimitiveType Type;
        glm::vec3 Size;
    };
    // The cylinder is two units high and the quad has no depth; the other extents are one.
    const Case cases[] = {{PrimitiveType::Cube, {1, 1, 1}},
                          {PrimitiveType::Sphere, {1, 1, 1}},
                          {PrimitiveType::Cylinder, {1, 2, 1}},
                          {PrimitiveType::Quad, {1, 1, 0}}};
    for (const Case& c : cases) {
        const MeshData m = Primitives::Build(c.Type);
        Qiluan::Engine::Testing::ExpectVecNear(m.LocalBounds.Size(), c.Size, 1e-3f);
        Qiluan::Engine::Testing::ExpectVecNear(m.LocalBounds.Center(), {0, 0, 0}, 1e-3f);
        // The vertex arrays run in parallel, so an index must be valid in each of them.
        EXPECT_EQ(m.Normals.size(), m.Positions.size());
        EXPECT_EQ(m.Colors.size(), m.Positions.size());
        EXPECT_EQ(m.UVs.size(), m.Positions.size());
    }
}

/*
 * Checks the ribbon mesh that BuildLineRibbon makes from a list of points, first by calling it
 * directly and then through a LineRenderer. The direct test looks at vertex layout, taper, colours
 * and winding. The other two call Prepare with a camera and read the result from BuiltMesh: one
 * for the space the points are in, one for when a rebuild happens. No GL context is set up here.
 */
#include "TestSupport.h"

#include "engine/Camera.h"
#include "engine/LineRenderer.h"

#include <glm/geometric.hpp>

using namespace Qiluan::Engine;

TEST(LineRibbon, WidthsColoursAndLoopClosure) {
    const std::vector<glm::vec3> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const glm::vec3 view(0, 0, 1);
    // Width runs from 0.2 to 0 and colour from red to blue along three evenly spaced points. The
    // middle point therefore has width 0.1 and half of each colour.
    const MeshData open = BuildLineRibbon(pts, false, 0.2f, 0.0f, {1, 0, 0, 1}, {0, 0, 1, 1}, view);
    ASSERT_EQ(open.Positions.size(), 6u);
    EXPECT_EQ(open.Indices.size(), 12u); // two segments, two triangles each
    // Each point yields two neighbouring vertices, 2i and 2i + 1, and the distance between them is
    // the line's width there.
    EXPECT_NEAR(glm::length(open.Positions[1] - open.Positions[0]), 0.2f, 1e-5f);
    EXPECT_NEAR(glm::length(open.Positions[3] - open.Positions[2]), 0.1f, 1e-5f);
    EXPECT_NEAR(glm::length(open.Positions[5] - open.Positions[4]), 0.0f, 1e-5f);
    EXPECT_NEAR(open.Colors[2].r, 0.5f, 1e-5f);
    EXPECT_NEAR(open.Colors[2].b, 0.5f, 1e-5f);
    // Every triangle faces the viewer: clockwise as seen looking along `view`.
    for (size_t t = 0; t < open.Indices.size(); t += 3) {
        const glm::vec3 a = open.Positions[open.Indices[t]], b = open.Positions[open.Indices[t + 1]],
                        c = open.Positions[open.Indices[t + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        // The last point has zero width, so its two vertices coincide and one triangle has no
        // area. Its cross product is zero and gives no direction to test.
        if (glm::length(n) > 1e-8f) {
            EXPECT_LT(glm::dot(n, view), 0.0f);
        }
    }
    const std::vector<glm::vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const MeshData loop = BuildLineRibbon(square, true, 0.1f, 0.1f, Color(1), Color(1), view);
    EXPECT_EQ(loop.Indices.size(), 4u * 6u); // the closing segment is drawn too
    // A single point has no segment, so nothing is drawn.
    EXPECT_TRUE(BuildLineRibbon({{0, 0, 0}}, false, 1, 1, Color(1), Color(1), view).Indices.empty());
}

TEST(LineRibbon, LocalSpacePointsFollowTheObject) {
    Time time;
    Scene scene(time);
    Camera& cam = scene.CreateObject("cam").AddComponent<Camera>();
    GameObject& o = scene.CreateObject("ring");
    o.GetTransform().SetLocalPosition({5, 0, 0});
    auto& line = o.AddComponent<LineRenderer>();
    line.SetPositions({{0, 0, 0}, {0, 1, 0}});
    DrawSource src;
    // Both Prepare calls use the same points. In local space the object's x of 5 is added to them;
    // in world space it is ignored.
    line.UseWorldSpace = false;
    ASSERT_TRUE(line.Prepare(cam, src));
    EXPECT_NEAR(line.BuiltMesh()->LocalBounds().Center().x, 5.0f, 1e-4f);
    line.UseWorldSpace = true;
    ASSERT_TRUE(line.Prepare(cam, src));
    EXPECT_NEAR(line.BuiltMesh()->LocalBounds().Center().x, 0.0f, 1e-4f);
}

// A line that did not change is drawn from the ribbon already built, without a rebuild or an upload;
// any change of points, width, colour or view builds it again.
TEST(LineRibbon, AnUnchangedLineIsNotRebuilt) {
    Time time;
    Scene scene(time);
    Camera& cam = scene.CreateObject("cam").AddComponent<Camera>();
    auto& line = scene.CreateObject("tether").AddComponent<LineRenderer>();
    line.SetPositions({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    DrawSource src;
    ASSERT_TRUE(line.Prepare(cam, src));
    // Later checks read the version through this same pointer, so a rebuild has to update the
    // existing mesh rather than replace it.
    const Mesh* mesh = line.BuiltMesh();
    const uint64_t version = mesh->Version();
    ASSERT_TRUE(line.Prepare(cam, src));
    EXPECT_EQ(line.BuiltMesh(), mesh);
    EXPECT_EQ(mesh->Version(), version);

    line.SetPosition(1, {1, 0.5f, 0});
    ASSERT_TRUE(line.Prepare(cam, src));
    EXPECT_GT(mesh->Version(), version);
    const uint64_t moved = mesh->Version();
    line.EndWidth = 0.3f;
    ASSERT_TRUE(line.Prepare(cam, src));
    EXPECT_GT(mesh->Version(), moved);
    const uint64_t widened = mesh->Version();
    // The ribbon is built to face the viewer, so turning the camera alone makes the old vertices
    // stale.
    cam.GetTransform().SetLocalEulerAngles({30, 45, 0});
    ASSERT_TRUE(line.Prepare(cam, src));
    EXPECT_GT(mesh->Version(), widened);
}

/*
 * Tests ray casts against box and sphere colliders, and the camera's conversions between screen
 * and world that feed such rays in picking. The first fixture places colliders and casts hand-made
 * rays at them. The second sets up an isometric orthographic camera and checks that
 * ScreenPointToRay and WorldToScreenPoint undo each other. One of its tests joins both halves by
 * casting a camera ray at two blocks.
 */
#include "TestSupport.h"

#include "engine/Camera.h"
#include "engine/Physics.h"

#include <cmath>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::ExpectVecNear;

class PhysicsTest : public ::testing::Test {
protected:
    // A box collider has unit size by default, so the scale passed here is also its edge lengths,
    // and the box reaches half of that from its position.
    GameObject& Box(const char* name, glm::vec3 pos, glm::vec3 euler = {}, glm::vec3 scale = glm::vec3(1)) {
        GameObject& o = scene.CreateObject(name);
        o.GetTransform().SetLocalPosition(pos);
        o.GetTransform().SetLocalEulerAngles(euler);
        o.GetTransform().SetLocalScale(scale);
        o.AddComponent<BoxCollider>();
        return o;
    }
    Time time;
    Scene scene{time};
};

TEST_F(PhysicsTest, RaycastAllReturnsEveryHitNearestFirstWithinTheLength) {
    // The far box is created first, so returning hits in creation order would fail the checks
    // below.
    GameObject& far = Box("far", {0, 0, 10});
    GameObject& near = Box("near", {0, 0, 3});
    GameObject& mid = scene.CreateObject("mid");
    mid.GetTransform().SetLocalPosition({0, 0, 6});
    mid.AddComponent<SphereCollider>().Radius = 0.5f;
    const Ray ray{{0, 0, 0}, {0, 0, 1}};

    const auto hits = Physics::RaycastAll(scene, ray, 200.0f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].Object, near.Handle());
    EXPECT_EQ(hits[1].Object, mid.Handle());
    EXPECT_EQ(hits[2].Object, far.Handle());
    // Distance is measured to the surface, not the centre: 3 - 0.5 for the box and 6 - 0.5 for the
    // sphere.
    EXPECT_NEAR(hits[0].Distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[1].Distance, 5.5f, 1e-4f);
    ExpectVecNear(hits[2].Point, {0, 0, 9.5f});

    // A length of 6 still reaches the sphere's surface at 5.5 but not the far box at 9.5. A length
    // of 2 ends before the first surface at 2.5.
    EXPECT_EQ(Physics::RaycastAll(scene, ray, 6.0f).size(), 2u);
    EXPECT_EQ(Physics::RaycastAll(scene, ray, 2.0f).size(), 0u);
}

TEST_F(PhysicsTest, CollidersFollowRotationScaleAndParents) {
    // A thin plank rotated 90° about y: long along z becomes long along x.
    Box("plank", {0, 0, 5}, {0, 90, 0}, {1, 1, 8});
    // After the turn the plank spans x from -4 to 4 and its front face is at z = 4.5. A ray at x =
    // 3.5 hits it only if the rotation is applied, and one at 4.5 passes the end.
    const Ray sideways{{3.5f, 0, 0}, {0, 0, 1}};
    const auto hits = Physics::RaycastAll(scene, sideways, 100.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].Distance, 4.5f, 1e-4f);
    EXPECT_TRUE(Physics::RaycastAll(scene, Ray{{4.5f, 0, 0}, {0, 0, 1}}, 100.0f).empty());

    // A sphere scaled by its parent: radius 0.5 × 3.
    GameObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetLocalScale(glm::vec3(3));
    parent.GetTransform().SetLocalPosition({0, 10, 0});
    GameObject& ball = scene.CreateObject("ball", &parent.GetTransform());
    ball.AddComponent<SphereCollider>();
    const auto down = Physics::RaycastAll(scene, Ray{{0, 20, 0}, {0, -1, 0}}, 100.0f);
    ASSERT_EQ(down.size(), 1u);
    // The scaled ball's top is at y = 10 + 1.5 = 11.5, and the ray starts at 20.
    EXPECT_NEAR(down[0].Distance, 8.5f, 1e-4f);
}

TEST_F(PhysicsTest, InactiveDisabledAndContainingCollidersAreNotHit) {
    GameObject& a = Box("inactive", {0, 0, 3});
    a.SetActive(false);
    GameObject& b = Box("disabled", {0, 0, 5});
    b.GetComponent<BoxCollider>()->SetEnabled(false);
    // A collider destroyed this frame is gone for ray casts at once, not at the end of the frame.
    GameObject& removed = Box("collider removed", {0, 0, 6});
    scene.Destroy(*removed.GetComponent<BoxCollider>());
    // This box reaches 2 units each way and so encloses the ray's start. A collider that contains
    // the origin of the ray is not reported.
    Box("around origin", {0, 0, 0}, {}, glm::vec3(4));
    EXPECT_TRUE(Physics::RaycastAll(scene, Ray{{0, 0, 0}, {0, 0, 1}}, 100.0f).empty());
    // Zero height leaves the box without volume, and its matrix cannot be inverted. It must simply
    // give no hit, even though the ray runs in its plane.
    GameObject& flat = Box("flat", {0, 0, 7}, {}, {1, 0, 1});
    (void)flat;
    // Starting at z = 2.5 puts the ray outside the large box, so the flat one is the only enabled
    // collider ahead.
    EXPECT_TRUE(Physics::RaycastAll(scene, Ray{{0, 0, 2.5f}, {0, 0, 1}}, 100.0f).empty());
}

// Provides a 540 × 960 screen and an isometric camera aimed at the origin. The camera pointer is
// owned by its object in the scene and is valid for as long as that object lives.
class IsoCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.SetScreenSize({540, 960});
        GameObject& o = scene.CreateObject("Main Camera");
        cam = &o.AddComponent<Camera>();
        cam->OrthographicSize = 5.0f;
        // An orthographic view may have its near plane behind the camera. Rays then start 40 units
        // behind it, which the distance check below counts on.
        cam->NearClip = -40.0f;
        cam->FarClip = 120.0f;
        // A pitch of 35.264° (the arctangent of 1/√2) with a yaw of 45° makes the view direction
        // (1, -1, 1)/√3.
        o.GetTransform().SetLocalEulerAngles({35.26439f, 45.0f, 0.0f});
        // Backing off along the view direction keeps the origin in the centre of the screen.
        // Rotation has to be set first because Forward depends on it.
        o.GetTransform().SetLocalPosition(-o.GetTransform().Forward() * 28.0f);
    }
    Time time;
    Scene scene{time};
    Camera* cam = nullptr;
};

TEST_F(IsoCameraTest, ScreenCentreRayPassesThroughTheOriginAlongTheViewRay) {
    const Ray r = cam->ScreenPointToRay({270, 480});
    const float s3 = 1.0f / std::sqrt(3.0f);
    ExpectVecNear(r.Direction, {s3, -s3, s3});
    // The origin lies on the ray, and the ray starts on the near plane (40 units behind the camera).
    const glm::vec3 toOrigin = -r.Origin;
    ExpectVecNear(glm::normalize(toOrigin), r.Direction);
    // The camera is 28 units from the origin and the near plane another 40 behind it, 68 in total.
    EXPECT_NEAR(glm::length(toOrigin), 68.0f, 1e-3f);
}

TEST_F(IsoCameraTest, OpticalNeighboursShareAScreenPointAndTheNearerIsHitFirst) {
    // Blocks one grid step apart along (1, -1, 1) cover the same pixel; the one towards the camera wins.
    GameObject& front = scene.CreateObject("front");
    front.AddComponent<BoxCollider>();
    GameObject& back = scene.CreateObject("back");
    back.GetTransform().SetLocalPosition({1, -1, 1});
    back.AddComponent<BoxCollider>();
    const glm::vec3 sp = cam->WorldToScreenPoint({0, 0, 0});
    const glm::vec3 spBack = cam->WorldToScreenPoint({1, -1, 1});
    EXPECT_NEAR(sp.x, spBack.x, 1e-3f);
    EXPECT_NEAR(sp.y, spBack.y, 1e-3f);
    // The z of the screen point is dropped because the ray needs only the pixel. A length of 200
    // is ample, as the blocks are about 68 and 70 units from the ray's start.
    const auto hits = Physics::RaycastAll(scene, cam->ScreenPointToRay({sp.x, sp.y}), 200.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Object, front.Handle());
    EXPECT_EQ(hits[1].Object, back.Handle());
}

TEST_F(IsoCameraTest, PointerYGrowsUpwards) {
    // A point above the origin lands higher on screen; +x lands right and up, as the view predicts.
    const glm::vec3 o = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 0}).y, o.y);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, o.x);
    // Screen right is (1, 0, -1)/√2 in this view, so both +x and -z move right, while up on screen
    // separates them.
    EXPECT_GT(cam->WorldToScreenPoint({0, 0, -1}).x, o.x);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -1}).y, o.y);
    // And the ray through that pixel comes back to the point.
    const glm::vec3 p{1.5f, 0.5f, -2.0f};
    const glm::vec3 s = cam->WorldToScreenPoint(p);
    const Ray r = cam->ScreenPointToRay({s.x, s.y});
    // The dot product gives the distance along the ray to the point nearest p, which holds because
    // Direction has unit length.
    const glm::vec3 closest = r.GetPoint(glm::dot(p - r.Origin, r.Direction));
    ExpectVecNear(closest, p, 1e-3f);
}

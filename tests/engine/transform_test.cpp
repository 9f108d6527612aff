/*
 * Pins down the rotation convention and the rules of the transform hierarchy. The first tests
 * rotate unit axes with EulerToQuat and compare them with hand-computed directions, then convert
 * back to angles. The fixture tests build small parent and child trees in a scene and check world
 * values, reparenting, refused cycles and inherited activity.
 */
#include "TestSupport.h"

#include "engine/Math.h"
#include "engine/Scene.h"

#include <cmath>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::ExpectVecNear;

TEST(EulerConvention, IsometricCameraAxesMatchTheGridViewRay) {
    // Pitch 35.26439° about x, then yaw 45° about y: looks down (1, -1, 1)/sqrt(3).
    const glm::quat q = EulerToQuat({35.26439f, 45.0f, 0.0f});
    const float s2 = 1.0f / std::sqrt(2.0f), s3 = 1.0f / std::sqrt(3.0f), s6 = 1.0f / std::sqrt(6.0f);
    // The sine of 35.26439° is 1/sqrt(3), the downward part of the view. The next two lines check
    // the right and up axes, which rules out a roll about the view direction.
    ExpectVecNear(q * glm::vec3(0, 0, 1), {s3, -s3, s3});
    ExpectVecNear(q * glm::vec3(1, 0, 0), {s2, 0.0f, -s2});
    ExpectVecNear(q * glm::vec3(0, 1, 0), {s6, std::sqrt(2.0f / 3.0f), s6});
}

// The order matters: turning about x, y and then z would leave +x alone, turn it into -z and leave
// that, giving (0, 0, -1) instead of +x.
TEST(EulerConvention, AppliesZThenXThenY) {
    // z = 90 turns +x into +y; x = 90 then turns +y into +z; y = 90 then turns +z into +x.
    ExpectVecNear(EulerToQuat({90, 90, 90}) * glm::vec3(1, 0, 0), {1, 0, 0});
    ExpectVecNear(EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
    ExpectVecNear(EulerToQuat({90, 0, 0}) * glm::vec3(0, 1, 0), {0, 0, 1});
    ExpectVecNear(EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    // Lying a quad flat (90° about x) makes its -z face look up.
    ExpectVecNear(EulerToQuat({90, 0, 0}) * glm::vec3(0, 0, -1), {0, 1, 0});
}

TEST(EulerConvention, QuatToEulerRoundTrips) {
    const glm::vec3 cases[] = {{0, 0, 0}, {35.26439f, 45, 0}, {10, 200, 30}, {-45, 90, 180}, {80, 10, 350}};
    for (const glm::vec3& e : cases) {
        const glm::quat q = EulerToQuat(e);
        const glm::quat back = EulerToQuat(QuatToEuler(q));
        // Different angles can describe one rotation, so the quaternions are compared; q and -q
        // are the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Here the angles themselves must come back, with a looser tolerance because they are in
    // degrees.
    ExpectVecNear(QuatToEuler(EulerToQuat({35.26439f, 45, 0})), {35.26439f, 45, 0}, 1e-3f);
}

class TransformTest : public ::testing::Test {
protected:
    Time time;
    Scene scene{time};
};

TEST_F(TransformTest, WorldFromLocalUnderRotationAndScale) {
    GameObject& parent = scene.CreateObject("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0}); // +z -> +x, +x -> -z
    parent.GetTransform().SetLocalScale({2, 3, 4});
    GameObject& child = scene.CreateObject("child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1, 1, 1});

    // Scale first (2, 3, 4), then rotate: (2,3,4) -> (4, 3, -2), then translate.
    ExpectVecNear(child.GetTransform().Position(), {14, 3, -2});
    // Directions stay unit length: the parent's scale does not stretch the forward axis.
    ExpectVecNear(child.GetTransform().Forward(), {1, 0, 0});
    ExpectVecNear(child.GetTransform().LossyScale(), {2, 3, 4});
    ExpectVecNear(child.GetTransform().InverseTransformPoint(child.GetTransform().Position()), {0, 0, 0});

    // The parent's own origin as a world position, so the local position must become zero.
    child.GetTransform().SetPosition({10, 0, 0});
    ExpectVecNear(child.GetTransform().LocalPosition(), {0, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOnRequest) {
    GameObject& a = scene.CreateObject("a");
    a.GetTransform().SetLocalPosition({1, 2, 3});
    a.GetTransform().SetLocalEulerAngles({0, 45, 0});
    GameObject& b = scene.CreateObject("b");
    b.GetTransform().SetLocalPosition({5, 0, 0});
    b.GetTransform().SetLocalEulerAngles({30, 0, 0});

    const glm::vec3 before = b.GetTransform().Position();
    const glm::vec3 fwdBefore = b.GetTransform().Forward();
    // Keeping the world pose means new local values: the offset (4, -2, -3), turned back by 45°
    // about y, is about (4.95, -2, 0.71).
    ASSERT_TRUE(b.GetTransform().SetParent(&a.GetTransform(), true));
    ExpectVecNear(b.GetTransform().Position(), before);
    ExpectVecNear(b.GetTransform().Forward(), fwdBefore);
    EXPECT_EQ(a.GetTransform().ChildCount(), 1u);

    ASSERT_TRUE(b.GetTransform().SetParent(nullptr, false));
    // Without the request the local values stay, so the object jumps to its former local position.
    ExpectVecNear(b.GetTransform().Position(), b.GetTransform().LocalPosition());
    EXPECT_EQ(a.GetTransform().ChildCount(), 0u);
}

TEST_F(TransformTest, ParentCyclesAreRefused) {
    GameObject& a = scene.CreateObject("a");
    GameObject& b = scene.CreateObject("b", &a.GetTransform());
    GameObject& c = scene.CreateObject("c", &b.GetTransform());
    // c is a grandchild of a, so the check must follow the whole chain and not just the direct
    // parent.
    EXPECT_FALSE(a.GetTransform().SetParent(&c.GetTransform()));
    EXPECT_FALSE(a.GetTransform().SetParent(&a.GetTransform()));
    EXPECT_EQ(a.GetTransform().Parent(), nullptr);
    EXPECT_EQ(c.GetTransform().Parent(), &b.GetTransform());
}

TEST_F(TransformTest, ActiveFlagIsInherited) {
    GameObject& root = scene.CreateObject("root");
    GameObject& child = scene.CreateObject("child", &root.GetTransform());
    root.SetActive(false);
    // The child's own flag is untouched, which is why reactivating the root is enough to bring it
    // back.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    root.SetActive(true);
    EXPECT_TRUE(child.ActiveInHierarchy());
}

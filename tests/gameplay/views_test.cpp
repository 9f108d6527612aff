// Node and mechanism views: easing the short way round, glow tables, handle pulse, bounce, walk surface.
#include "GameHarness.h"

#include "engine/MeshRenderer.h"

#include <gtest/gtest.h>

namespace Qiluan::Gameplay::Testing {
namespace {

using Core::MechanismKind;

// Makes a wheel about Y whose states split a full turn evenly, so the default four are 90 degrees
// apart. The tests take it as a base and change single fields where they need another kind or a
// lock.
Core::MechanismDef Wheel(bool wrap, int states = 4) {
    Core::MechanismDef m;
    m.Id = 2;
    m.Kind = MechanismKind::Rotate;
    m.Axis = Core::AxisKind::Y;
    m.StateCount = states;
    m.WrapAround = wrap;
    return m;
}

// Checks the value a view should jump to before easing, so that plain easing towards the target
// then turns the right way.
TEST(MechanismViewMath, WrapAroundWheelsTakeTheShortWayOrThePushedWay) {
    struct Case {
        Core::MechanismDef Def;
        float Current;
        int Target;
        int Hint;
        float Expected;
    };
    // Keeps WrapAround set and changes just the kind, so the last case shows that the flag alone
    // is not enough. A wheel going 2 -> 0 with hint 1 would be re-based to -2; the slider must
    // stay at 2.
    Core::MechanismDef slider = Wheel(true);
    slider.Kind = MechanismKind::Slide;
    // Expected is the target minus the signed steps to be shown. For 0 -> 3 the difference +3 is
    // reduced by the four states to -1, giving 3 - (-1) = 4. A difference of 2 is exactly half a
    // turn, equally far both ways, so there the hint decides the side.
    const Case cases[] = {
        {Wheel(true), 3.0f, 0, 1, -1.0f}, // 3 -> 0 turns +1: shown value re-based to -1, eases to 0
        {Wheel(true), 0.0f, 3, -1, 4.0f}, // 0 -> 3 turns -1: re-based to 4, eases to 3
        {Wheel(true), 0.0f, 2, 1, 0.0f},  // half a turn, pushed forward: +2
        {Wheel(true), 0.0f, 2, -1, 4.0f}, // half a turn, pushed back: -2
        {Wheel(true), 0.0f, 2, 0, 0.0f},  // half a turn from a coupling keeps what the reduction left
        {Wheel(true), 1.0f, 3, 0, 1.0f},  {Wheel(false), 3.0f, 0, 1, 3.0f}, // non-wrapping wheels go straight
        {slider, 2.0f, 0, 1, 2.0f},
    };
    for (const Case& c : cases) {
        const float shown = MechanismView::RebaseForWrap(c.Def, c.Current, c.Target, c.Hint);
        // Re-basing keeps the orientation: the shown value changes by whole turns only.
        EXPECT_FLOAT_EQ(shown, c.Expected) << c.Current << " -> " << c.Target << " hint " << c.Hint;
    }
}

// Compares colour, strength and pulse speed exactly. With the first argument false the glow is dim
// and steady. The handle test further down meets the first and third rows again through the
// renderer: strength 0.10 while locked, pulse 2.4 once unlocked.
TEST(MechanismViewMath, HandleGlowTable) {
    EXPECT_EQ(MechanismView::HandleGlow(false, true), (EmissionGlow{{0.28f, 0.14f, 0.22f, 1}, 0.10f, 0.0f}));
    EXPECT_EQ(MechanismView::HandleGlow(true, true), (EmissionGlow{{0.95f, 0.25f, 0.18f, 1}, 0.65f, 4.5f}));
    EXPECT_EQ(MechanismView::HandleGlow(true, false), (EmissionGlow{{0.32f, 0.92f, 0.74f, 1}, 0.62f, 2.4f}));
}

TEST(NodeViewMath, SealGlowFollowsKindAndState) {
    Core::NodeDef altar;
    altar.Kind = Core::NodeKind::AltarSeal;
    altar.SealIndex = 1;
    Core::NodeDef toggle = altar;
    toggle.Kind = Core::NodeKind::ToggleSeal;
    Core::NodeDef pulse = altar;
    pulse.Kind = Core::NodeKind::PulseSeal;
    Core::NodeDef plain;
    const Core::PuzzleState off{};
    // Sets bit 1 for altars and toggles together, matching the shared SealIndex of 1. The With
    // calls return new states, so off stays usable as the dark case.
    const Core::PuzzleState lit = off.WithAltarSealLit(1).WithFlippedToggle(1);
    EXPECT_FLOAT_EQ(NodeView::SealGlow(altar, lit)->EmissionStrength, 1.35f);
    EXPECT_FLOAT_EQ(NodeView::SealGlow(altar, off)->EmissionStrength, 0.22f);
    EXPECT_FLOAT_EQ(NodeView::SealGlow(toggle, lit)->EmissionStrength, 1.10f);
    EXPECT_FLOAT_EQ(NodeView::SealGlow(toggle, off)->EmissionStrength, 0.75f);
    EXPECT_FLOAT_EQ(NodeView::SealGlow(pulse, off)->PulseSpeed, 3.8f);
    // A node without a seal yields no glow at all, which callers must tell apart from a glow of
    // strength zero.
    EXPECT_FALSE(NodeView::SealGlow(plain, lit).has_value());
    EXPECT_FLOAT_EQ(NodeView::LotusGlow(true).EmissionStrength, 1.15f);
    EXPECT_FLOAT_EQ(NodeView::LotusGlow(false).PulseSpeed, 0.8f);
}

// Supplies an engine and a manual frame step; each test creates its own objects, so no view is
// animating beforehand.
class ViewScene : public ::testing::Test {
protected:
    void Frame(float dt = 1.0f / 60.0f) {
        engine.GetTime().Advance(dt);
        engine.RunScenePhases();
    }
    // Must stay above the scene reference, which is initialised from it.
    Engine::Engine engine;
    Engine::Scene& scene = engine.GetScene();
};

TEST_F(ViewScene, MechanismEasesToAnExactStateAndStopsAnimating) {
    Engine::GameObject& obj = scene.CreateObject("Mech");
    auto& view = obj.AddComponent<MechanismView>();
    view.Init(Wheel(true));
    view.SetTargetState(3, -1);
    EXPECT_TRUE(view.IsAnimating());
    // The re-basing happens inside SetTargetState, before any frame: 0 and 4 are the same
    // orientation on a four-state wheel.
    EXPECT_EQ(view.CurrentVisualValue(), 4.0f) << "a quarter turn back, not three forward";
    int frames = 0;
    float peakSpeed = 0.0f;
    // Starts from the re-based 4, so the jump from 0 to 4 is not mistaken for movement when the
    // speed is measured.
    float last = view.CurrentVisualValue();
    while (view.IsAnimating() && frames < 600) {
        Frame();
        // The change over one frame times 60 gives states per second at this frame rate.
        peakSpeed = std::max(peakSpeed, std::abs(view.CurrentVisualValue() - last) * 60.0f);
        last = view.CurrentVisualValue();
        ++frames;
    }
    EXPECT_FALSE(view.IsAnimating());
    EXPECT_EQ(view.CurrentVisualValue(), 3.0f) << "ends on the exact state";
    EXPECT_LE(peakSpeed, MechanismView::MaxStatesPerSecond + 0.01f);
    EXPECT_LT(frames, 60);
    // State 3 is 270 degrees, the same orientation as -90, and the absolute dot product accepts
    // either quaternion sign.
    const glm::quat expected = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(std::abs(glm::dot(obj.GetTransform().LocalRotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(ViewScene, SliderMovesAlongItsAxisByStepDistance) {
    Core::MechanismDef slider;
    slider.Kind = MechanismKind::Slide;
    slider.Axis = Core::AxisKind::Z;
    slider.Pivot = {1, 2, 3};
    slider.StepDistance = 2;
    slider.StateCount = 3;
    Engine::GameObject& obj = scene.CreateObject("Slider");
    auto& view = obj.AddComponent<MechanismView>();
    view.Init(slider);
    view.ApplyImmediate(2);
    // The position is the pivot plus state times step along the axis: z = 3 + 2 * 2 = 7, with x
    // and y left at the pivot.
    EXPECT_EQ(obj.GetTransform().LocalPosition(), glm::vec3(1, 2, 7));
    EXPECT_FALSE(view.IsAnimating());
}

TEST_F(ViewScene, LockedHandleRestsSmallAndOperableHandlePulses) {
    Core::LevelDefinition level;
    Core::MechanismDef def = Wheel(true);
    // Mask 1 asks for altar bit 0, which is the seal lit in the second half of this test.
    def.RequiredAltarMask = 1;
    level.Mechanisms.push_back(def);
    level.Nodes.push_back(Core::NodeDef{});
    // The indices have to be rebuilt after the lists are filled and before the level is handed to
    // RefreshStatus.
    level.RebuildIndices();
    Engine::GameObject& obj = scene.CreateObject("Mech");
    Engine::GameObject& handle = scene.CreateObject("Handle", &obj.GetTransform());
    auto& renderer = handle.AddComponent<Engine::MeshRenderer>();
    auto& view = obj.AddComponent<MechanismView>();
    view.Init(def);
    view.HandleTransform = &handle.GetTransform();
    view.HandleRenderer = &renderer;

    view.RefreshStatus(level, Core::PuzzleState{});
    EXPECT_FALSE(view.IsUnlocked());
    EXPECT_FLOAT_EQ(renderer.GetPropertyBlock().GetFloat("_EmissionStrength"), 0.10f);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(handle.GetTransform().LocalScale().x, 0.84f);

    view.RefreshStatus(level, Core::PuzzleState{}.WithAltarSealLit(0));
    EXPECT_TRUE(view.IsUnlocked());
    EXPECT_FLOAT_EQ(renderer.GetPropertyBlock().GetFloat("_PulseSpeed"), 2.4f);
    // Both start outside the possible range, so the first frame replaces them. The lower bound of
    // 0.96 also means the handle leaves its locked size of 0.84 at once: an eased return would
    // drag the minimum below it.
    float lo = 2.0f, hi = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frame();
        lo = std::min(lo, handle.GetTransform().LocalScale().x);
        hi = std::max(hi, handle.GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(lo, 0.96f, 0.005f);
    EXPECT_NEAR(hi, 1.04f, 0.005f);
}

TEST_F(ViewScene, StepBounceDipsAlongTheTileUpAndEndsExactlyAtRest) {
    Engine::GameObject& obj = scene.CreateObject("Node");
    obj.GetTransform().SetLocalPosition({2, 1, 3});
    // A quarter turn about z carries the tile's up from +y to -x, so a dip along world y instead
    // of the tile's own up would be noticed.
    obj.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    auto& view = obj.AddComponent<NodeView>();
    Core::NodeDef def;
    view.Init(def);
    view.TriggerStepBounce();
    float deepest = 0.0f;
    for (int i = 0; i < 6; ++i) {
        Frame();
        deepest = std::max(deepest, glm::length(obj.GetTransform().LocalPosition() - glm::vec3(2, 1, 3)));
    }
    // Restarts in the middle of a dip. The rest position must not be taken anew from the dipped
    // one, or the tile would drift; the exact comparison with (2,1,3) at the end checks this.
    view.TriggerStepBounce(); // 0.1 s later: restarts from the top
    EXPECT_FLOAT_EQ(view.BounceTimer(), NodeView::BounceDuration);
    // Thirty frames are half a second, enough for the restarted bounce to run out.
    for (int i = 0; i < 30; ++i) {
        Frame();
        const glm::vec3 d = obj.GetTransform().LocalPosition() - glm::vec3(2, 1, 3);
        EXPECT_NEAR(d.y, 0.0f, 1e-6f) << "the tile's up is world -x here, so it dips towards +x";
        EXPECT_GE(d.x, -1e-6f);
    }
    EXPECT_EQ(obj.GetTransform().LocalPosition(), glm::vec3(2, 1, 3));
    EXPECT_GT(deepest, 0.015f);
    EXPECT_LT(deepest, 0.03f);
}

TEST_F(ViewScene, WalkSurfaceFollowsTheTileAndStairsSitLower) {
    Engine::GameObject& parent = scene.CreateObject("Carrier");
    // Half a turn about x points the tile's up downwards. The walk surface then lies below the
    // centre, which holds only if the offset follows the inherited world rotation.
    parent.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(1, 0, 0)));
    Engine::GameObject& obj = scene.CreateObject("Node", &parent.GetTransform());
    obj.GetTransform().SetLocalPosition({1, 0, 0});
    auto& view = obj.AddComponent<NodeView>();
    Core::NodeDef def;
    view.Init(def);
    EXPECT_NEAR(glm::distance(view.GetWalkSurfaceWorldPos(), glm::vec3(1, -0.5f, 0)), 0.0f, 1e-5f);
    def.Kind = Core::NodeKind::Stair;
    // Calling Init again with another kind replaces the surface height: 0.5 for a plain tile
    // becomes 0.05 for a stair.
    view.Init(def);
    EXPECT_NEAR(glm::distance(view.GetWalkSurfaceWorldPos(), glm::vec3(1, -0.05f, 0)), 0.0f, 1e-5f);
}

} // namespace
} // namespace Qiluan::Gameplay::Testing

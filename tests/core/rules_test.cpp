/*
 * Checks the puzzle rules one call at a time: mechanism arithmetic and geometry, locks, player and
 * seal operations with their refusals, arrival triggers, and the goal. Most tests are tables of a
 * starting state, an action and the expected state with its message. States are values built with
 * the With... methods, so a case derives its own from a shared one without changing it. A level
 * edited after its indices were built is indexed again before the next operation.
 */
#include "Fixtures.h"

#include "core/PuzzleGraphEngine.h"

#include <gtest/gtest.h>

using namespace Qiluan::Core;
using namespace Fixture;

TEST(MechanismRules, NextStateArithmetic) {
    struct Case {
        int32_t states;
        bool wrap;
        int32_t current, delta;
        bool ok;
        int32_t next;
    };
    // Wrapping reduces modulo the state count: 1 - 9 = -8 gives 0 of four states. Without
    // wrapping, 2 + 1 leaves the range 0 to 2 and is refused. A move that ends where it began is
    // refused as well, such as a delta of 2 on two states.
    const Case cases[] = {
        {4, true, 3, 1, true, 0},    {4, true, 0, -1, true, 3},  {2, true, 0, 2, false, 0},
        {4, true, 1, -9, true, 0},   {3, false, 2, 1, false, 2}, {3, false, 2, -1, true, 1},
        {3, false, 0, -1, false, 0}, {3, false, 1, 0, false, 1}, {4, true, 2, 0, false, 2},
    };
    for (const Case& c : cases) {
        MechanismDef m;
        m.StateCount = c.states;
        m.WrapAround = c.wrap;
        // No case expects -7, so the check on next also proves that a refused move writes the
        // current state to it.
        int32_t next = -7;
        EXPECT_EQ(PuzzleGraphEngine::TryComputeNextMechState(m, c.current, c.delta, next), c.ok)
            << c.states << " " << c.current << " " << c.delta;
        EXPECT_EQ(next, c.next) << c.states << " " << c.current << " " << c.delta;
    }
}

TEST(MechanismRules, GeometryFollowsMechanismState) {
    LevelDefinition level;
    level.Mechanisms = {Mech(0, MechanismKind::Rotate, AxisKind::Y, {1, 0, 0}),
                        Mech(1, MechanismKind::Slide, AxisKind::Z, {5, 0, 0}, 3)};
    level.Mechanisms[1].StepDistance = 2;
    NodeDef rotated = Node(1, {1, 0, 0}, NodeKind::Stair, 0);
    rotated.LocalNormal = Int3::Right;
    NodeDef slid = Node(2, {0, 1, 0}, NodeKind::Walkable, 1);
    slid.LocalNormal = Int3::Right;
    level.Nodes = {Node(0, {3, 3, 3}), rotated, slid};
    // The wheel stands one quarter turn on and the slide two states on. With StepDistance 2 the
    // slide's tile moves 4 cells along Z, from (5,1,0) to (5,1,4).
    const PuzzleState s = PuzzleState().WithMechState(0, 1).WithMechState(1, 2);
    EXPECT_EQ(PuzzleGraphEngine::GetWorldPos(level, s, level.Nodes[0]), Int3(3, 3, 3));
    // The local offset (1,0,0) turns about Y into (0,0,-1); adding the pivot (1,0,0) gives
    // (1,0,-1).
    EXPECT_EQ(PuzzleGraphEngine::GetWorldPos(level, s, level.Nodes[1]), Int3(1, 0, -1));
    // Directions are turned like positions but get no pivot added.
    EXPECT_EQ(PuzzleGraphEngine::GetWorldNormal(level, s, level.Nodes[1]), Int3::Back);
    EXPECT_EQ(PuzzleGraphEngine::GetWorldStairDir(level, s, level.Nodes[1]), Int3::Back);
    // A slide moves by StepDistance per state and never turns its tiles.
    EXPECT_EQ(PuzzleGraphEngine::GetWorldPos(level, s, level.Nodes[2]), Int3(5, 1, 4));
    EXPECT_EQ(PuzzleGraphEngine::GetWorldNormal(level, s, level.Nodes[2]), Int3::Right);
    EXPECT_FALSE(PuzzleGraphEngine::IsWalkableNode(Node(9, {}, NodeKind::Decorative)));
    EXPECT_TRUE(PuzzleGraphEngine::IsWalkableNode(Node(9, {}, NodeKind::Goal)));
}

TEST(MechanismRules, Locks) {
    MechanismDef altar;
    altar.RequiredAltarMask = 1;
    // Toggle and altar bits are separate: having all toggles on does not stand in for a lit altar.
    EXPECT_FALSE(PuzzleGraphEngine::IsMechanismUnlocked(altar, PuzzleState().WithToggleMask(0xFF)));
    EXPECT_TRUE(PuzzleGraphEngine::IsMechanismUnlocked(altar, PuzzleState().WithAltarSealLit(0)));
    EXPECT_TRUE(PuzzleGraphEngine::IsMechanismUnlocked(
        altar, PuzzleState().WithAltarSealLit(0).WithToggleMask(0xFF)));
    MechanismDef forbidden;
    forbidden.ForbiddenToggleMask = 2;
    EXPECT_FALSE(PuzzleGraphEngine::IsMechanismUnlocked(forbidden, PuzzleState().WithFlippedToggle(1)));
    EXPECT_TRUE(PuzzleGraphEngine::IsMechanismUnlocked(forbidden, PuzzleState().WithFlippedToggle(0)));
    MechanismDef required;
    required.RequiredToggleMask = 5;
    // Mask 5 asks for bits 0 and 2 together. Mask 1 has just one of them, while 7 has both, and
    // its extra bit does no harm.
    EXPECT_FALSE(PuzzleGraphEngine::IsMechanismUnlocked(required, PuzzleState().WithToggleMask(1)));
    EXPECT_TRUE(PuzzleGraphEngine::IsMechanismUnlocked(required, PuzzleState().WithToggleMask(7)));
    MechanismDef impossible;
    impossible.RequiredAltarMask = 0x100;
    // Bit 8 lies outside the eight altar bits set here, so the lock can't be met. Cutting the mask
    // down to eight bits would leave 0 and open the mechanism.
    EXPECT_FALSE(PuzzleGraphEngine::IsMechanismUnlocked(impossible, PuzzleState().WithAltarSealMask(0xFF)));
}

// One level exercising every check of an operation. Player starts on fixed node 0.
class OperateTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so tests may edit level freely. Mechanism ids
    // equal their positions, which lets tests reach mechanism n as level.Mechanisms[n]. Pivots
    // stand ten cells apart, so the carried tiles stay clear of one another.
    void SetUp() override {
        MechanismDef wheel = Mech(0, MechanismKind::Rotate, AxisKind::Y, {0, 0, 0});    // carries node 10
        MechanismDef slide = Mech(1, MechanismKind::Slide, AxisKind::X, {10, 0, 0}, 3); // carries node 11
        slide.WrapAround = false;
        // A turn about X tips the upward normal of node 12, unlike the wheel about Y, which leaves
        // normals pointing up.
        MechanismDef tilter = Mech(2, MechanismKind::Rotate, AxisKind::X, {20, 0, 0}); // carries node 12
        MechanismDef sealDriven = Mech(3, MechanismKind::Slide, AxisKind::Y, {30, 0, 0}, 2);
        sealDriven.PlayerControllable = false;
        MechanismDef noRide = Mech(4, MechanismKind::Slide, AxisKind::Z, {40, 0, 0}, 3); // carries node 14
        noRide.AllowRide = false;
        level.Mechanisms = {wheel, slide, tilter, sealDriven, noRide};
        level.Nodes = {Node(0, {-5, 0, 0}, NodeKind::Start), Node(10, {1, 0, 0}, NodeKind::Walkable, 0),
                       Node(11, {0, 0, 0}, NodeKind::Walkable, 1), Node(12, {0, 0, 0}, NodeKind::Walkable, 2),
                       Node(14, {0, 0, 0}, NodeKind::Walkable, 4)};
        level.RebuildIndices();
    }
    LevelDefinition level;
};

TEST_F(OperateTest, PermissionsAndLimits) {
    const PuzzleState s;
    struct Case {
        const char* what;
        PuzzleState state;
        int32_t mech, delta;
        bool requirePc;
        const char* reason; // empty: succeeds
    };
    // With requirePc false the operation acts as a seal's: player control and riding are not
    // checked, but an unknown mechanism or a tilt under the player still refuses it. For the slide
    // end, state 2 is the last of three and wrapping is off, so +1 fails and -1 works.
    const Case cases[] = {
        {"unknown", s, 9, 1, true, "Unknown mechanism"},
        {"unknown for a seal too", s, 9, 1, false, "Unknown mechanism"},
        {"seal driven", s, 3, 1, true, "Mechanism is seal-driven only"},
        {"seal driven by a seal", s, 3, 1, false, ""},
        {"slide end", s.WithMechState(1, 2), 1, 1, true, "At mechanism travel limit"},
        {"slide back", s.WithMechState(1, 2), 1, -1, true, ""},
        {"ride allowed", s.WithPlayer(10), 0, 1, true, ""},
        {"ride forbidden", s.WithPlayer(14), 4, 1, true, "Cannot move mechanism while standing on it"},
        {"ride forbidden ignored by seals", s.WithPlayer(14), 4, 1, false, ""},
        {"tilt", s.WithPlayer(12), 2, 1, true, "Would tilt player off surface"},
        {"tilt from a seal", s.WithPlayer(12), 2, 1, false, "Would tilt player off surface"},
        {"tilt elsewhere is fine", s, 2, 1, true, ""},
    };
    for (const Case& c : cases) {
        const OpResult r = Operate(level, c.state, c.mech, c.delta, c.requirePc);
        EXPECT_EQ(r.Ok, std::string(c.reason).empty()) << c.what;
        EXPECT_EQ(r.Reason, c.reason) << c.what;
        if (!r.Ok) {
            // A refusal hands back the state it was given, with no part of the move applied.
            EXPECT_EQ(r.Next, c.state) << c.what;
        }
    }
    const OpResult ride = Operate(level, s.WithPlayer(10), 0, 1);
    // Riding changes the mechanism state but not the player's node. The new place follows from the
    // geometry: (1,0,0) turned about Y is (0,0,-1).
    EXPECT_EQ(ride.Next, s.WithPlayer(10).WithMechState(0, 1));
    EXPECT_EQ(PuzzleGraphEngine::GetWorldPos(level, ride.Next, *level.GetNode(10)), Int3(0, 0, -1));
}

TEST_F(OperateTest, LockedMechanism) {
    level.Mechanisms[0].RequiredAltarMask = 1;
    level.RebuildIndices();
    EXPECT_EQ(Operate(level, PuzzleState(), 0, 1).Reason, "Mechanism is locked by seal");
    // A seal's move ignores the lock, just as it ignores player control.
    EXPECT_TRUE(Operate(level, PuzzleState(), 0, 1, false).Ok);
    EXPECT_TRUE(Operate(level, PuzzleState().WithAltarSealLit(0), 0, 1).Ok);
}

TEST_F(OperateTest, Couplings) {
    // The reference stays valid as long as no mechanism is added to the vector. Its edits count
    // only after RebuildIndices.
    MechanismDef& wheel = level.Mechanisms[0];
    // Toggle-bit 0 must be off for the first rule; it pulls the slide the opposite way.
    wheel.Couplings = {{1, -1, 0, false}, {2, 1, -1, true}};
    level.RebuildIndices();
    // The slide starts at 1 so that the rule's -1 has room to reach 0.
    const PuzzleState s = PuzzleState().WithMechState(1, 1);
    OpResult r = Operate(level, s, 0, 1);
    ASSERT_TRUE(r.Ok) << r.Reason;
    EXPECT_EQ(r.Next, s.WithMechState(0, 1).WithMechState(1, 0).WithMechState(2, 1));
    // With the toggle on the first rule is inactive.
    r = Operate(level, s.WithFlippedToggle(0), 0, 1);
    ASSERT_TRUE(r.Ok) << r.Reason;
    EXPECT_EQ(r.Next.GetMechState(1), 1);
    // The slide at its start cannot follow: nothing moves.
    r = Operate(level, PuzzleState(), 0, 1);
    // The wheel itself could turn, but -1 from slide state 0 leaves the range. One failing
    // coupling cancels the whole operation, so the wheel stays at 0 too.
    EXPECT_EQ(r.Reason, "Coupled mechanism at travel limit");
    EXPECT_EQ(r.Next, PuzzleState());
    // Rules add up, and a rule may move its own owner again; targets that do not exist are skipped.
    wheel.Couplings = {{0, 1}, {2, 2}, {2, 1}, {7, 1}};
    level.RebuildIndices();
    r = Operate(level, PuzzleState(), 0, 1);
    ASSERT_TRUE(r.Ok) << r.Reason;
    // The player's +1 and the wheel's own rule give 2. Mechanism 2 gets 2 + 1 = 3, and the rule
    // for the missing mechanism 7 has no effect.
    EXPECT_EQ(r.Next.GetMechState(0), 2);
    EXPECT_EQ(r.Next.GetMechState(2), 3);
    // A coupled mechanism that may not be ridden stops a player move, not a seal move.
    wheel.Couplings = {{4, 1}};
    level.RebuildIndices();
    // The player stands on node 14, carried by mechanism 4. The wheel being turned is not the one
    // ridden, so the ride check must cover coupled mechanisms as well.
    EXPECT_EQ(Operate(level, PuzzleState().WithPlayer(14), 0, 1).Reason, "Coupled mechanism forbids riding");
    EXPECT_TRUE(Operate(level, PuzzleState().WithPlayer(14), 0, 1, false).Ok);
}

TEST_F(OperateTest, InterlocksAndCollisions) {
    // A forbidden pair of two mechanisms the move does not touch still blocks it.
    level.Mechanisms[2].Interlocks = {{3, 1, 1}};
    level.RebuildIndices();
    const PuzzleState pair = PuzzleState().WithMechState(2, 1).WithMechState(3, 1);
    // Mechanism 2 in state 1 together with mechanism 3 in state 1 is the forbidden pair. Turning
    // the wheel changes neither, yet the resulting state as a whole is tested.
    EXPECT_EQ(Operate(level, pair, 0, 1).Reason, "Blocked by mechanical interlock");
    EXPECT_TRUE(Operate(level, pair.WithMechState(3, 0), 0, 1).Ok);

    // Node 10 turned a half turn lands on (-1,0,0): occupied by a fixed decorative tile.
    level.Nodes.push_back(Node(50, {-1, 0, 0}, NodeKind::Decorative));
    level.RebuildIndices();
    // The first quarter turn puts node 10 on the free cell (0,0,-1). The second, from state 1 to
    // 2, would reach the occupied one. In state 3 it stands at (0,0,1), clear again.
    EXPECT_TRUE(Operate(level, PuzzleState(), 0, 1).Ok);
    EXPECT_EQ(Operate(level, PuzzleState().WithMechState(0, 1), 0, 1).Reason, "3D physical collision");
    EXPECT_TRUE(PuzzleGraphEngine::Has3DCollision(level, PuzzleState().WithMechState(0, 2)));
    EXPECT_FALSE(PuzzleGraphEngine::Has3DCollision(level, PuzzleState().WithMechState(0, 3)));
}

TEST(ArrivalTriggers, EveryKind) {
    LevelDefinition level;
    MechanismDef wheel = Mech(0, MechanismKind::Rotate, AxisKind::X, {10, 0, 0});
    MechanismDef slide = Mech(1, MechanismKind::Slide, AxisKind::X, {20, 0, 0}, 2);
    slide.WrapAround = false;
    MechanismDef other = Mech(2, MechanismKind::Slide, AxisKind::Z, {30, 0, 0}, 4);
    level.Mechanisms = {wheel, slide, other};
    NodeDef toggle = Node(1, {0, 0, 0}, NodeKind::ToggleSeal);
    toggle.SealIndex = 0;
    NodeDef altar = Node(2, {1, 0, 0}, NodeKind::AltarSeal);
    altar.SealIndex = 1;
    NodeDef pulse = Node(3, {2, 0, 0}, NodeKind::PulseSeal);
    // For a pulse seal, SealIndex names the mechanism to move. While toggle bit 0 is on, the
    // alternative target 2 and its delta -2 replace mechanism 1 and +1.
    pulse.SealIndex = 1;
    pulse.PulseDelta = 1;
    pulse.PulseToggleBit = 0;
    pulse.PulseAltTargetId = 2;
    pulse.PulseAltDelta = -2;
    NodeDef tiltPulse = Node(4, {0, 0, 0}, NodeKind::PulseSeal, 0); // sits on the wheel about X
    tiltPulse.SealIndex = 0;
    NodeDef portal = Node(5, {4, 0, 0}, NodeKind::Portal);
    portal.PortalPairNodeId = 6;
    // The partner rides the wheel about X, so in wheel state 1 its surface no longer faces up and
    // it can't receive the player.
    NodeDef partner = Node(6, {0, 0, 1}, NodeKind::Portal, 0);
    partner.PortalPairNodeId = 5;
    NodeDef lonely = Node(7, {6, 0, 0}, NodeKind::Portal);
    level.Nodes = {
        Node(0, {-3, 0, 0}, NodeKind::Start), toggle, altar, pulse, tiltPulse, portal, partner, lonely,
        Node(8, {7, 0, 0}, NodeKind::Goal)};
    level.GoalNodeId = 8;
    level.RequiredAltarSealMask = 2;
    level.RebuildIndices();

    struct Case {
        const char* what;
        PuzzleState state;
        int32_t node;
        PuzzleState expected;
        const char* description; // empty: no event
    };
    const PuzzleState s;
    // Arrival places the player first, and that stands even if the trigger then does nothing, as
    // with a pulse at its limit or the unknown node 99. The alternative pulse wraps: 0 - 2 of four
    // states is 2. A portal jumps once: the player ends on node 6 and isn't sent back, though node
    // 6 is paired with 5.
    const Case cases[] = {
        {"plain", s.WithToggleMask(3), 0, s.WithToggleMask(3), ""},
        {"toggle on", s, 1, s.WithPlayer(1).WithFlippedToggle(0), "ToggleSeal[0] -> ON"},
        {"toggle off", s.WithFlippedToggle(0), 1, s.WithPlayer(1), "ToggleSeal[0] -> OFF"},
        {"altar", s, 2, s.WithPlayer(2).WithAltarSealLit(1), "AltarSeal[1] LIT"},
        {"altar lit already", s.WithAltarSealLit(1), 2, s.WithPlayer(2).WithAltarSealLit(1), ""},
        {"pulse", s, 3, s.WithPlayer(3).WithMechState(1, 1), "PulseSeal -> Mech[1] +1"},
        {"pulse at travel limit", s.WithMechState(1, 1), 3, s.WithPlayer(3).WithMechState(1, 1), ""},
        {"pulse alternative", s.WithFlippedToggle(0), 3,
         s.WithPlayer(3).WithFlippedToggle(0).WithMechState(2, 2), "PulseSeal -> Mech[2] -2"},
        {"pulse that would tilt the player", s, 4, s.WithPlayer(4), ""},
        {"portal", s, 5, s.WithPlayer(6), "Portal 5 -> 6"},
        {"portal partner tilted", s.WithMechState(0, 1), 5, s.WithPlayer(5).WithMechState(0, 1), ""},
        {"portal without partner", s, 7, s.WithPlayer(7), ""},
        {"unknown node", s, 99, s.WithPlayer(99), ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with wrong values, so a case without an event proves that they are
        // reset.
        bool triggered = true;
        std::string description = "stale";
        const PuzzleState next =
            PuzzleGraphEngine::ApplyArrivalTrigger(level, c.state, c.node, triggered, description);
        EXPECT_EQ(next, c.expected) << c.what;
        EXPECT_EQ(description, c.description) << c.what;
        EXPECT_EQ(triggered, !std::string(c.description).empty()) << c.what;
    }

    // The goal needs both the player on node 8 and altar bit 1, the one node 2 lights. Either
    // alone is not enough.
    EXPECT_FALSE(PuzzleGraphEngine::IsGoalReached(level, s.WithPlayer(8)));
    EXPECT_TRUE(PuzzleGraphEngine::IsGoalReached(level, s.WithPlayer(8).WithAltarSealLit(1)));
    EXPECT_FALSE(PuzzleGraphEngine::IsGoalReached(level, s.WithPlayer(2).WithAltarSealMask(0xFF)));
    level.RequiredAltarSealMask = 0x100;
    // As with the mechanism lock, a required bit beyond the eight altar bits keeps the goal shut.
    EXPECT_FALSE(PuzzleGraphEngine::IsGoalUnlocked(level, s.WithAltarSealMask(0xFF)));
}

// One move applied to a state: the route and arrival of a walk, the mechanisms an operation changes, and
// the typed refusals with their fixed English reasons.
#include "Fixtures.h"

#include "core/PuzzleMove.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Fixture;

// A row 0 - 1 - 2(altar) - 3(goal), a tile 9 far away, and two coupled wheels away from the row.
LevelDefinition MakeRowLevel() {
    LevelDefinition level;
    level.Id = "Row";
    MechanismDef lead = Mech(0, MechanismKind::Rotate, AxisKind::Y, {0, 0, 8});
    lead.Couplings.push_back({1, 1, -1, true});
    MechanismDef follower = Mech(1, MechanismKind::Slide, AxisKind::Z, {5, 0, 8}, 2);
    follower.WrapAround = false;
    follower.PlayerControllable = false;
    level.Mechanisms = {lead, follower};
    NodeDef altar = Node(2, {2, 0, 0}, NodeKind::AltarSeal);
    altar.SealIndex = 0;
    level.Nodes = {Node(0, {0, 0, 0}, NodeKind::Start), Node(1, {1, 0, 0}), altar,
                   Node(3, {3, 0, 0}, NodeKind::Goal), Node(9, {0, 0, 5})};
    level.StartNodeId = 0;
    level.GoalNodeId = 3;
    level.RequiredAltarSealMask = 1;
    level.RebuildIndices();
    return level;
}

TEST(ApplyMove, WalksReportTheirRouteArrivalAndGoal) {
    const LevelDefinition level = MakeRowLevel();
    const PuzzleState start;

    const MoveResult toAltar = ApplyMove(level, start, Move::WalkTo(2));
    ASSERT_TRUE(toAltar.Ok()) << toAltar.Reason();
    EXPECT_EQ(toAltar.Route.size(), 2u);
    EXPECT_EQ(toAltar.Route.back().ToId, 2);
    EXPECT_EQ(toAltar.Arrival.Kind, ArrivalKind::AltarSealLit);
    EXPECT_EQ(toAltar.Arrival.SealIndex, 0);
    EXPECT_EQ(toAltar.After, start.WithPlayer(2).WithAltarSealLit(0));
    EXPECT_EQ(toAltar.Goal, GoalOutcome::NotGoal);
    EXPECT_TRUE(toAltar.Changed.empty());

    const MoveResult toGoal = ApplyMove(level, toAltar.After, Move::WalkTo(3));
    ASSERT_TRUE(toGoal.Ok());
    EXPECT_EQ(toGoal.Arrival.Kind, ArrivalKind::Nothing);
    EXPECT_EQ(toGoal.Goal, GoalOutcome::Reached);

    // On the altar tile without its seal lit (a state the rules can be handed): the goal stays shut.
    const MoveResult locked = ApplyMove(level, start.WithPlayer(2), Move::WalkTo(3));
    ASSERT_TRUE(locked.Ok());
    EXPECT_EQ(locked.Goal, GoalOutcome::StillLocked);
    EXPECT_EQ(locked.After.PlayerNodeId(), 3);
}

TEST(ApplyMove, RefusalsKeepTheStateAndNameTheirKind) {
    LevelDefinition level = MakeRowLevel();
    const PuzzleState start;
    struct Case {
        const char* What;
        PuzzleState State;
        Move Applied;
        MoveFailure Failure;
        const char* Reason;
    };
    const Case cases[] = {
        {"walk onto own tile", start, Move::WalkTo(0), MoveFailure::AlreadyThere,
         "Already standing on the target node"},
        {"walk nowhere", start, Move::WalkTo(9), MoveFailure::NoRoute,
         "No walkable route to the target node"},
        {"walk to unknown tile", start, Move::WalkTo(42), MoveFailure::NoRoute,
         "No walkable route to the target node"},
        // The route to the goal would pass over the altar tile.
        {"walk to sealed goal", start, Move::WalkTo(3), MoveFailure::NoRouteToSealedGoal,
         "No walkable route to the sealed goal"},
        {"unknown mechanism", start, Move::Operate(5, 1), MoveFailure::UnknownMechanism, "Unknown mechanism"},
        {"seal-driven", start, Move::Operate(1, 1), MoveFailure::SealDriven, "Mechanism is seal-driven only"},
        {"coupled at limit", start.WithMechState(1, 1), Move::Operate(0, 1), MoveFailure::CoupledLimit,
         "Coupled mechanism at travel limit"},
    };
    for (const Case& c : cases) {
        const MoveResult r = ApplyMove(level, c.State, c.Applied);
        EXPECT_FALSE(r.Ok()) << c.What;
        EXPECT_EQ(r.Failure, c.Failure) << c.What;
        EXPECT_EQ(r.Reason(), c.Reason) << c.What;
        EXPECT_EQ(r.After, c.State) << c.What;
        EXPECT_EQ(r.Before, c.State) << c.What;
        EXPECT_TRUE(r.Changed.empty() && r.Route.empty()) << c.What;
    }
}

TEST(ApplyMove, AnOperationListsEveryMechanismItMoved) {
    const LevelDefinition level = MakeRowLevel();
    const MoveResult r = ApplyMove(level, PuzzleState(), Move::Operate(0, 1));
    ASSERT_TRUE(r.Ok()) << r.Reason();
    const std::vector<MechanismChange> expected{{0, 0, 1}, {1, 0, 1}};
    EXPECT_EQ(r.Changed, expected);
    EXPECT_EQ(r.After, PuzzleState().WithMechState(0, 1).WithMechState(1, 1));
    EXPECT_TRUE(r.Route.empty());
    EXPECT_EQ(r.Goal, GoalOutcome::NotGoal);
}

TEST(ApplyMove, EveryFailureKindHasItsOwnReason) {
    std::vector<std::string_view> seen;
    for (int k = static_cast<int>(MoveFailure::UnknownMechanism);
         k <= static_cast<int>(MoveFailure::NoRouteToSealedGoal); ++k) {
        const std::string_view text = MoveFailureText(static_cast<MoveFailure>(k));
        EXPECT_FALSE(text.empty()) << k;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), text), 0) << text;
        seen.push_back(text);
    }
    EXPECT_TRUE(MoveFailureText(MoveFailure::None).empty());
}

TEST(ApplyMove, ArrivalEventsCarryWhatTheGameShows) {
    LevelDefinition level;
    MechanismDef wheel = Mech(0, MechanismKind::Rotate, AxisKind::Y, {0, 0, 8});
    level.Mechanisms = {wheel};
    NodeDef pulse = Node(1, {1, 0, 0}, NodeKind::PulseSeal);
    pulse.SealIndex = 0;
    pulse.PulseDelta = -1;
    NodeDef gate = Node(2, {-1, 0, 0}, NodeKind::Portal);
    gate.PortalPairNodeId = 3;
    NodeDef exit = Node(3, {0, 0, 4}, NodeKind::Portal);
    exit.PortalPairNodeId = 2;
    level.Nodes = {Node(0, {0, 0, 0}, NodeKind::Start), pulse, gate, exit};
    level.GoalNodeId = -1;
    level.RebuildIndices();

    const MoveResult pulsed = ApplyMove(level, PuzzleState(), Move::WalkTo(1));
    ASSERT_TRUE(pulsed.Ok());
    EXPECT_EQ(pulsed.Arrival.Kind, ArrivalKind::PulseDriven);
    EXPECT_EQ(pulsed.Arrival.DrivenMechanismId, 0);
    EXPECT_EQ(pulsed.Arrival.DrivenDelta, -1);
    EXPECT_EQ(pulsed.Changed, (std::vector<MechanismChange>{{0, 0, 3}}));
    EXPECT_EQ(DescribeArrival(pulsed.Arrival), "PulseSeal -> Mech[0] -1");

    const MoveResult warped = ApplyMove(level, PuzzleState(), Move::WalkTo(2));
    ASSERT_TRUE(warped.Ok());
    EXPECT_EQ(warped.Arrival.Kind, ArrivalKind::PortalWarp);
    EXPECT_EQ(warped.Arrival.NodeId, 2);
    EXPECT_EQ(warped.Arrival.PartnerNodeId, 3);
    EXPECT_EQ(warped.After.PlayerNodeId(), 3);
    EXPECT_EQ(warped.Route.back().ToId, 2); // the walk ends at the gate; the warp is the arrival
    EXPECT_EQ(DescribeArrival(warped.Arrival), "Portal 2 -> 3");
}

} // namespace

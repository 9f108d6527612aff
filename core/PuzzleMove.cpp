// Applying one move: the mechanism rules or the walk route, then what arriving on a tile does (seals,
// pulse seals, moon gates). The moon-gate rule lives here and nowhere else.
#include "PuzzleMove.h"

#include "MechanismMove.h"

namespace Qiluan::Core {

namespace {

void CollectChanges(const LevelDefinition& level, PuzzleState before, PuzzleState after,
                    std::vector<MechanismChange>& out) {
    for (const MechanismDef& mech : level.Mechanisms) {
        const int32_t was = before.GetMechState(mech.Id);
        const int32_t now = after.GetMechState(mech.Id);
        if (was != now) {
            out.push_back({mech.Id, was, now});
        }
    }
}

} // namespace

PuzzleState ApplyArrival(const LevelDefinition& level, PuzzleState state, int32_t nodeId,
                         ArrivalEvent& event) {
    event = ArrivalEvent{};
    event.NodeId = nodeId;
    const PuzzleState s = state.WithPlayer(nodeId);
    const NodeDef* node = level.GetNode(nodeId);
    if (node == nullptr) {
        return s;
    }
    switch (node->Kind) {
    case NodeKind::ToggleSeal:
        if (node->SealIndex >= 0 && node->SealIndex < 8) {
            const PuzzleState next = s.WithFlippedToggle(node->SealIndex);
            event.Kind = ArrivalKind::ToggleSwitched;
            event.SealIndex = node->SealIndex;
            event.ToggleOn = next.GetToggle(node->SealIndex);
            return next;
        }
        return s;
    case NodeKind::AltarSeal:
        if (node->SealIndex >= 0 && node->SealIndex < 8 && !s.HasAltarSeal(node->SealIndex)) {
            event.Kind = ArrivalKind::AltarSealLit;
            event.SealIndex = node->SealIndex;
            return s.WithAltarSealLit(node->SealIndex);
        }
        return s;
    case NodeKind::PulseSeal: {
        const auto [mechId, delta] = Detail::PulseDriveOf(*node, state);
        if (mechId < 0 || delta == 0) {
            return s;
        }
        PuzzleState next = s;
        if (PuzzleGraphEngine::OperateMechanism(level, s, mechId, delta, false, next) != MoveFailure::None) {
            return s;
        }
        event.Kind = ArrivalKind::PulseDriven;
        event.DrivenMechanismId = mechId;
        event.DrivenDelta = delta;
        return next;
    }
    case NodeKind::Portal: {
        if (node->PortalPairNodeId < 0) {
            return s;
        }
        // A moon gate only opens onto a partner that faces up in this state.
        const NodeDef* partner = level.GetNode(node->PortalPairNodeId);
        if (partner == nullptr || PuzzleGraphEngine::GetWorldNormal(level, s, *partner) != Int3::Up) {
            return s;
        }
        event.Kind = ArrivalKind::PortalWarp;
        event.PartnerNodeId = partner->Id;
        return s.WithPlayer(node->PortalPairNodeId);
    }
    default:
        return s;
    }
}

std::string DescribeArrival(const ArrivalEvent& event) {
    switch (event.Kind) {
    case ArrivalKind::Nothing:
        return {};
    case ArrivalKind::ToggleSwitched:
        return "ToggleSeal[" + std::to_string(event.SealIndex) + "] -> " + (event.ToggleOn ? "ON" : "OFF");
    case ArrivalKind::AltarSealLit:
        return "AltarSeal[" + std::to_string(event.SealIndex) + "] LIT";
    case ArrivalKind::PulseDriven: {
        const int64_t delta = event.DrivenDelta;
        return "PulseSeal -> Mech[" + std::to_string(event.DrivenMechanismId) + "] " +
               (delta > 0 ? "+" : "-") + std::to_string(delta > 0 ? delta : -delta);
    }
    case ArrivalKind::PortalWarp:
        return "Portal " + std::to_string(event.NodeId) + " -> " + std::to_string(event.PartnerNodeId);
    }
    return {};
}

MoveResult ApplyMove(const LevelDefinition& level, PuzzleState state, const Move& move) {
    MoveResult result;
    result.Applied = move;
    result.Before = state;
    result.After = state;
    if (move.Kind == MoveKind::OperateMechanism) {
        result.Failure =
            PuzzleGraphEngine::OperateMechanism(level, state, move.TargetId, move.Delta, true, result.After);
        CollectChanges(level, state, result.After, result.Changed);
        return result;
    }
    if (move.TargetId == state.PlayerNodeId()) {
        result.Failure = MoveFailure::AlreadyThere;
        return result;
    }
    auto route = PuzzleGraphEngine::FindWalkPath(level, state, state.PlayerNodeId(), move.TargetId);
    if (!route || route->empty()) {
        const bool sealedGoal =
            move.TargetId == level.GoalNodeId && !PuzzleGraphEngine::IsGoalUnlocked(level, state);
        result.Failure = sealedGoal ? MoveFailure::NoRouteToSealedGoal : MoveFailure::NoRoute;
        return result;
    }
    result.Route = std::move(*route);
    result.After = ApplyArrival(level, state, move.TargetId, result.Arrival);
    CollectChanges(level, state, result.After, result.Changed);
    if (move.TargetId == level.GoalNodeId) {
        result.Goal = PuzzleGraphEngine::IsGoalReached(level, result.After) ? GoalOutcome::Reached
                                                                            : GoalOutcome::StillLocked;
    }
    return result;
}

} // namespace Qiluan::Core

// What arriving on a tile does (seals, portals) and when the chapter counts as solved.
#include "MechanismMove.h"
#include "PuzzleGraphEngine.h"

namespace Qiluan::Core {

// A value outside the listed kinds falls out of the switch and yields an empty view. The views
// point at string literals, so they stay valid after the call.
std::string_view PuzzleGraphEngine::NodeKindName(NodeKind kind) {
    switch (kind) {
    case NodeKind::Walkable:
        return "Walkable";
    case NodeKind::Decorative:
        return "Decorative";
    case NodeKind::Stair:
        return "Stair";
    case NodeKind::Start:
        return "Start";
    case NodeKind::Goal:
        return "Goal";
    case NodeKind::ToggleSeal:
        return "ToggleSeal";
    case NodeKind::AltarSeal:
        return "AltarSeal";
    case NodeKind::PulseSeal:
        return "PulseSeal";
    case NodeKind::Portal:
        return "Portal";
    }
    return {};
}

// Removes the lit altars from the required mask and unlocks when nothing is left. Required 0b101
// with only 0b001 lit leaves 0b100, so the goal stays locked. A required mask of 0 is met from the
// start, and extra lit altars do no harm.
bool PuzzleGraphEngine::IsGoalUnlocked(const LevelDefinition& level, PuzzleState state) {
    return (level.RequiredAltarSealMask & ~state.AltarSealMask()) == 0;
}

bool PuzzleGraphEngine::IsGoalReached(const LevelDefinition& level, PuzzleState state) {
    return state.PlayerNodeId() == level.GoalNodeId && IsGoalUnlocked(level, state);
}

// Puts the player on the arrival tile, then runs that tile's trigger once. Both outputs are reset
// first, so they never carry over an earlier event, and a trigger that cannot fire still returns
// the walked state.
PuzzleState PuzzleGraphEngine::ApplyArrivalTrigger(const LevelDefinition& level, PuzzleState state,
                                                   int32_t arrivedNodeId, bool& triggeredEvent,
                                                   std::string& eventDescription) {
    triggeredEvent = false;
    eventDescription.clear();
    const PuzzleState s = state.WithPlayer(arrivedNodeId);
    const NodeDef* node = level.GetNode(arrivedNodeId);
    if (node == nullptr) {
        return s;
    }
    switch (node->Kind) {
    case NodeKind::ToggleSeal:
        if (node->SealIndex >= 0 && node->SealIndex < 8) {
            const PuzzleState next = s.WithFlippedToggle(node->SealIndex);
            triggeredEvent = true;
            eventDescription = "ToggleSeal[" + std::to_string(node->SealIndex) + "] -> " +
                               (next.GetToggle(node->SealIndex) ? "ON" : "OFF");
            return next;
        }
        return s;
    case NodeKind::AltarSeal:
        if (node->SealIndex >= 0 && node->SealIndex < 8 && !s.HasAltarSeal(node->SealIndex)) {
            triggeredEvent = true;
            eventDescription = "AltarSeal[" + std::to_string(node->SealIndex) + "] LIT";
            return s.WithAltarSealLit(node->SealIndex);
        }
        return s;
    case NodeKind::PulseSeal: {
        // The drive is read from the incoming state, but the mechanism is moved from s, where the
        // player already stands on the seal.
        const auto [mechId, delta] = Detail::PulseDriveOf(*node, state);
        if (mechId < 0 || delta == 0) {
            return s;
        }
        PuzzleState next = s;
        std::string reason;
        // A refused move leaves the arrival itself intact: s is returned and whatever next holds
        // is dropped.
        if (!TryOperateMechanism(level, s, mechId, delta, false, next, reason)) {
            return s;
        }
        triggeredEvent = true;
        // Widening to 64 bits before negating matters for -2147483648, which has no positive
        // counterpart in 32 bits.
        eventDescription =
            "PulseSeal -> Mech[" + std::to_string(mechId) + "] " + (delta > 0 ? "+" : "-") +
            std::to_string(delta > 0 ? static_cast<int64_t>(delta) : -static_cast<int64_t>(delta));
        return next;
    }
    case NodeKind::Portal: {
        if (node->PortalPairNodeId < 0) {
            return s;
        }
        const NodeDef* partner = level.GetNode(node->PortalPairNodeId);
        if (partner == nullptr || GetWorldNormal(level, s, *partner) != Int3::Up) {
            return s;
        }
        triggeredEvent = true;
        eventDescription = "Portal " + std::to_string(node->Id) + " -> " + std::to_string(partner->Id);
        // The partner's own trigger is not run; otherwise a linked pair would send the player
        // straight back.
        return s.WithPlayer(node->PortalPairNodeId);
    }
    default:
        return s;
    }
}

PuzzleState PuzzleGraphEngine::ApplyArrivalTrigger(const LevelDefinition& level, PuzzleState state,
                                                   int32_t arrivedNodeId) {
    bool triggered = false;
    std::string description;
    return ApplyArrivalTrigger(level, state, arrivedNodeId, triggered, description);
}

} // namespace Qiluan::Core

// What arriving on a tile does (seals, portals) and when the chapter counts as solved.
#include "PuzzleGraphEngine.h"
#include "PuzzleMove.h"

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

PuzzleState PuzzleGraphEngine::ApplyArrivalTrigger(const LevelDefinition& level, PuzzleState state,
                                                   int32_t arrivedNodeId, bool& triggeredEvent,
                                                   std::string& eventDescription) {
    ArrivalEvent event;
    const PuzzleState next = ApplyArrival(level, state, arrivedNodeId, event);
    triggeredEvent = event.Kind != ArrivalKind::Nothing;
    eventDescription = DescribeArrival(event);
    return next;
}

PuzzleState PuzzleGraphEngine::ApplyArrivalTrigger(const LevelDefinition& level, PuzzleState state,
                                                   int32_t arrivedNodeId) {
    bool triggered = false;
    std::string description;
    return ApplyArrivalTrigger(level, state, arrivedNodeId, triggered, description);
}

} // namespace Qiluan::Core

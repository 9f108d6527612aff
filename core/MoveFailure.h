// Why a move was refused. Each kind keeps a fixed English reason for reports and logs; the game maps the
// kind (never the text) to its own player-facing message.
#pragma once

#include <cstdint>
#include <string_view>

namespace Qiluan::Core {

enum class MoveFailure : uint8_t {
    None,
    // Mechanism operations, in the order the rules check them.
    UnknownMechanism,
    SealDriven,
    Locked,
    StandingOn,
    TravelLimit,
    CoupledRide,
    CoupledLimit,
    Interlock,
    Tilt,
    Collision,
    // Walks.
    AlreadyThere,
    NoRoute,
    NoRouteToSealedGoal,
};

// The fixed English reason of a failure; empty for `None`.
std::string_view MoveFailureText(MoveFailure failure);

} // namespace Qiluan::Core

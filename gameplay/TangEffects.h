// The game's real effects: the visuals' interactive effects object behind the controller's IInteractiveVfx,
// and the golden ripple's widening fade. The composition of the game (and benchmarks that play it) hands
// these to the controller through its services.
#pragma once

#include "gameplay/GameServices.h"

namespace Qiluan::Visuals {
class TangInteractiveVfx;
}

namespace Qiluan::Gameplay {

// Fills the effect slots of `services`: each chapter's world gets its own effects object, parented to the
// world root. `created`, when given, is told of every effects object made (benchmarks drive it directly).
void UseTangEffects(TangGameServices& services,
                    std::function<void(Visuals::TangInteractiveVfx&)> created = {});

} // namespace Qiluan::Gameplay

// Marks the grab handle of a player-controllable mechanism so a pointer ray cast can find its mechanism.
#pragma once

#include "engine/Component.h"
#include "engine/Scene.h"

#include <cstdint>

namespace Qiluan::Gameplay {

class MechanismView;

class MechanismHandleTrigger : public Engine::Component {
public:
    int32_t MechanismId = -1;
    Engine::ComponentRef<MechanismView> Owner;
};

} // namespace Qiluan::Gameplay

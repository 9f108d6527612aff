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
    // A press whose ray passes farther than this from the handle's centre (scene units) is on the handle's
    // thumb margin: a tile behind it that she can walk to takes the press instead.
    float FirmRadius = 1e9f;
    Engine::ComponentRef<MechanismView> Owner;
};

} // namespace Qiluan::Gameplay

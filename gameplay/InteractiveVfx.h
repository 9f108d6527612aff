// The one-shot celebrations, the protagonist's trail and the guidance beacon of one chapter's world, as the
// controller reaches them; a world built without effects gets the do-nothing stand-in.
#pragma once

#include "engine/Math.h"

namespace Qiluan::Engine {
class Transform;
}

namespace Qiluan::Gameplay {

using Engine::Color;

class IInteractiveVfx {
public:
    virtual ~IInteractiveVfx() = default;
    virtual void DisposeAll() = 0;
    virtual void AttachRibbonStarlightTrail(Engine::Transform& protagonist, Color gold, Color jade) = 0;
    virtual void SetHeroMovingState(bool isMoving) = 0;
    virtual void TickBeacon(float time) = 0;
    virtual void SetGuidanceBeacon(bool active, glm::vec3 worldPos, bool isMechanism, int deltaDir,
                                   Color gold, Color jade) = 0;
    // The drag the shown step asks for, as an arrow on the beacon (see Visuals::TangInteractiveVfx).
    virtual void SetBeaconDragArrow(bool show, glm::vec3 along, glm::vec3 across, Color color) = 0;
    virtual void SpawnFootstepLotus(glm::vec3 worldPos, Color jade, Color gold) = 0;
    virtual void SpawnOpticalCrossingBurst(glm::vec3 seamPos, Color gold, Color jade) = 0;
    virtual void SpawnOpticalAlignResonance(glm::vec3 seamPos, Color gold, Color jade) = 0;
    virtual void SpawnSealLightPillar(glm::vec3 worldPos, Color pillarCol, bool isAltarSeal) = 0;
    virtual void SpawnMechanismPulse(glm::vec3 pivotPos, Color jade, Color gold) = 0;
    virtual void SpawnPortalVortex(glm::vec3 entryPos, glm::vec3 exitPos, Color jade) = 0;
    virtual void SpawnVictoryLotusBloom(glm::vec3 altarPos, Color gold, Color jade) = 0;
};

class NullInteractiveVfx : public IInteractiveVfx {
public:
    void DisposeAll() override {}
    void AttachRibbonStarlightTrail(Engine::Transform&, Color, Color) override {}
    void SetHeroMovingState(bool) override {}
    void TickBeacon(float) override {}
    void SetGuidanceBeacon(bool, glm::vec3, bool, int, Color, Color) override {}
    void SetBeaconDragArrow(bool, glm::vec3, glm::vec3, Color) override {}
    void SpawnFootstepLotus(glm::vec3, Color, Color) override {}
    void SpawnOpticalCrossingBurst(glm::vec3, Color, Color) override {}
    void SpawnOpticalAlignResonance(glm::vec3, Color, Color) override {}
    void SpawnSealLightPillar(glm::vec3, Color, bool) override {}
    void SpawnMechanismPulse(glm::vec3, Color, Color) override {}
    void SpawnPortalVortex(glm::vec3, glm::vec3, Color) override {}
    void SpawnVictoryLotusBloom(glm::vec3, Color, Color) override {}
};

} // namespace Qiluan::Gameplay

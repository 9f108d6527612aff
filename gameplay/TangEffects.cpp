#include "gameplay/TangEffects.h"

#include "engine/GameObject.h"
#include "visuals/TangEffectPrimitives.h"
#include "visuals/TangInteractiveVfx.h"

namespace Qiluan::Gameplay {

namespace {

// Call for call the same operations; the controller only ever sees the interface.
class TangEffectsAdapter final : public IInteractiveVfx {
public:
    explicit TangEffectsAdapter(Engine::Transform& root) : _vfx(root) {}
    Visuals::TangInteractiveVfx& Inner() { return _vfx; }

    void DisposeAll() override { _vfx.DisposeAll(); }
    void AttachRibbonStarlightTrail(Engine::Transform& t, Color gold, Color jade) override {
        _vfx.AttachRibbonStarlightTrail(t, gold, jade);
    }
    void SetHeroMovingState(bool moving) override { _vfx.SetHeroMovingState(moving); }
    void TickBeacon(float time) override { _vfx.TickBeacon(time); }
    void SetGuidanceBeacon(bool active, glm::vec3 pos, bool isMechanism, int deltaDir, Color gold,
                           Color jade) override {
        _vfx.SetGuidanceBeacon(active, pos, isMechanism, deltaDir, gold, jade);
    }
    void SetBeaconDragArrow(bool show, glm::vec3 along, glm::vec3 across, Color color) override {
        _vfx.SetBeaconDragArrow(show, along, across, color);
    }
    void SpawnFootstepLotus(glm::vec3 pos, Color jade, Color gold) override {
        _vfx.SpawnFootstepLotus(pos, jade, gold);
    }
    void SpawnOpticalCrossingBurst(glm::vec3 pos, Color gold, Color jade) override {
        _vfx.SpawnOpticalCrossingBurst(pos, gold, jade);
    }
    void SpawnOpticalAlignResonance(glm::vec3 pos, Color gold, Color jade) override {
        _vfx.SpawnOpticalAlignResonance(pos, gold, jade);
    }
    void SpawnSealLightPillar(glm::vec3 pos, Color col, bool isAltarSeal) override {
        _vfx.SpawnSealLightPillar(pos, col, isAltarSeal);
    }
    void SpawnMechanismPulse(glm::vec3 pos, Color jade, Color gold) override {
        _vfx.SpawnMechanismPulse(pos, jade, gold);
    }
    void SpawnPortalVortex(glm::vec3 entry, glm::vec3 exit, Color jade) override {
        _vfx.SpawnPortalVortex(entry, exit, jade);
    }
    void SpawnVictoryLotusBloom(glm::vec3 pos, Color gold, Color jade) override {
        _vfx.SpawnVictoryLotusBloom(pos, gold, jade);
    }

private:
    Visuals::TangInteractiveVfx _vfx;
};

} // namespace

void UseTangEffects(TangGameServices& services, std::function<void(Visuals::TangInteractiveVfx&)> created) {
    services.CreateVfx = [created = std::move(created)](Engine::Transform& root) {
        auto vfx = std::make_unique<TangEffectsAdapter>(root);
        if (created) {
            created(vfx->Inner());
        }
        return std::unique_ptr<IInteractiveVfx>(std::move(vfx));
    };
    services.AttachRippleFadeOut = [](Engine::GameObject& ripple, Engine::Renderer& renderer, Color col) {
        ripple.AddComponent<Visuals::RippleFadeOut>().Initialize(&renderer, col);
    };
}

} // namespace Qiluan::Gameplay

// Cost of the atmosphere rig on the CPU: one frame's update (framing and cloud drift) and a chapter's
// atmosphere at level load, with the engine's services but no window.
#include "core/TangLevelCatalog.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "visuals/TangAtmosphereRig.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Qiluan;

struct RigWorld {
    RigWorld() {
        Engine::EngineConfig config;
        config.LogThreshold = Engine::LogLevel::Silent;
        engine = std::make_unique<Engine::Engine>(config);
        Engine::Scene& scene = engine->GetScene();
        scene.SetScreenSize({1080, 1920});
        cam = &scene.CreateObject("Main Camera").AddComponent<Engine::Camera>();
        scene.SetMainCamera(cam);
        rig = &scene.CreateObject("Rig").AddComponent<Visuals::TangAtmosphereRig>();
        rig->Initialize(cam);
    }
    std::unique_ptr<Engine::Engine> engine;
    Engine::Camera* cam = nullptr;
    Visuals::TangAtmosphereRig* rig = nullptr;
};

void BM_AtmosphereFrameUpdate(benchmark::State& state) {
    RigWorld world;
    world.rig->ApplyLevelAtmosphere(Core::TangLevelCatalog::BuildLevel5_TaijiPalace());
    for (auto _ : state) {
        world.rig->Update(1.0f / 60.0f);
    }
}
BENCHMARK(BM_AtmosphereFrameUpdate);

void BM_AtmosphereApplyChapter5(benchmark::State& state) {
    RigWorld world;
    const Core::LevelDefinition level = Core::TangLevelCatalog::BuildLevel5_TaijiPalace();
    for (auto _ : state) {
        world.rig->ApplyLevelAtmosphere(level);
    }
}
BENCHMARK(BM_AtmosphereApplyChapter5);

} // namespace

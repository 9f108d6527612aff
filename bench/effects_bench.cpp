// Chapter 5 in play with every effect alive: the starlight trail, embers, sky lanterns and the celestial
// ring, the guidance beacon and a burst of one-shot effects. Measures the frame's CPU time in the null
// backend and in offscreen GL at 1080x1920, its draw calls, and counts heap allocations per frame with the
// counting global allocator (the steady-state target is none).
#include "core/PuzzleSolver.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/ComposeTangGame.h"
#include "gameplay/TangGameController.h"
#include "visuals/TangEffectPrimitives.h"
#include "visuals/TangInteractiveVfx.h"

#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace Qiluan;
using Engine::Color;

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct EffectsGame {
    explicit EffectsGame(Engine::RenderBackend backend) {
        Engine::AppConfig config = Engine::OffscreenGlConfig(1080, 1920);
        config.Backend = backend;
        App = std::make_unique<Engine::App>(config);
        // Composed as the game is (embers, lanterns and rings come from the atmosphere rig; without it the
        // frame would lack them), told of each effects object so the burst can drive it.
        Game::TangGameOptions options;
        options.EffectsCreated = [this](Visuals::TangInteractiveVfx& vfx) {
            Current = &vfx;
        };
        Controller = &Game::ComposeTangGame(App->GetEngine().GetScene(), std::move(options));
    }
    // A burst of one-shot effects at the goal and the start, and the beacon on the first tile.
    void SpawnBurst() {
        const Core::LevelDefinition& level = *Controller->CurrentLevel();
        const glm::vec3 goal = Controller->GetNodeWorldCenter(level.GoalNodeId);
        const glm::vec3 start = Controller->GetNodeWorldCenter(level.StartNodeId);
        const Color gold{1, 0.82f, 0.45f, 1};
        const Color jade{0.35f, 0.92f, 0.78f, 1};
        Current->SpawnVictoryLotusBloom(goal, gold, jade);
        Current->SpawnOpticalCrossingBurst(start, gold, jade);
        Current->SpawnMechanismPulse(start, jade, gold);
        Current->SetGuidanceBeacon(true, start, true, -1, gold, jade);
    }
    std::unique_ptr<Engine::App> App;
    Gameplay::TangGameController* Controller = nullptr;
    Visuals::TangInteractiveVfx* Current = nullptr;
};

// Chapter 5 at rest with every effect alive; the burst is renewed (untimed) before its pieces expire, so each
// timed frame is a steady-state frame: no spawns, only animation, simulation and drawing.
void SteadyFrame(benchmark::State& state, Engine::RenderBackend backend) {
    EffectsGame game(backend);
    if (!game.App->Ok() || (backend == Engine::RenderBackend::Gl && !game.App->HasGpu())) {
        state.SkipWithError("no GL context");
        return;
    }
    game.Controller->StartLevel(5, false);
    // Warm up: every pool, list and buffer reaches its working size.
    for (int i = 0; i < 240; ++i) {
        if (i % 50 == 0) {
            game.SpawnBurst();
        }
        game.App->RunFrame();
    }
    int frame = 0;
    int64_t allocations = 0;
    int64_t draws = 0;
    double cpuMs = 0.0;
    for (auto _ : state) {
        if (++frame % 50 == 0) {
            state.PauseTiming();
            game.SpawnBurst();
            game.App->RunFrame();
            state.ResumeTiming();
        }
        const double t0 = ThreadCpuMs();
        Bench::StartCountingAllocations();
        game.App->RunFrame();
        allocations += Bench::StopCountingAllocations();
        cpuMs += ThreadCpuMs() - t0;
        draws += game.App->Device().Stats().DrawCalls;
    }
    state.counters["allocsPerFrame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["drawCalls"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.counters["mainThreadCpuMs"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["objects"] = static_cast<double>(game.App->GetEngine().GetScene().ObjectCount());
}

// The world merges its static architecture at load, as in the game.
void BM_Chapter5SteadyFrameWithEffects(benchmark::State& state) {
    SteadyFrame(state, Engine::RenderBackend::Null);
}
BENCHMARK(BM_Chapter5SteadyFrameWithEffects)->Unit(benchmark::kMicrosecond);

void BM_Chapter5SteadyFrameWithEffectsGl(benchmark::State& state) {
    SteadyFrame(state, Engine::RenderBackend::Gl);
}
BENCHMARK(BM_Chapter5SteadyFrameWithEffectsGl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// What the GL device costs the game thread with nothing to draw at 1080x1920 (clear, resolve, present):
// the floor under the chapter frames above.
void BM_EmptyFrameGl(benchmark::State& state) {
    Engine::AppConfig config = Engine::OffscreenGlConfig(1080, 1920);
    config.Backend = Engine::RenderBackend::Gl;
    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine::Scene& scene = app.GetEngine().GetScene();
    scene.SetMainCamera(&scene.CreateObject("Main Camera").AddComponent<Engine::Camera>());
    for (int i = 0; i < 30; ++i) {
        app.RunFrame();
    }
    double cpuMs = 0.0;
    for (auto _ : state) {
        const double t0 = ThreadCpuMs();
        app.RunFrame();
        cpuMs += ThreadCpuMs() - t0;
    }
    state.counters["mainThreadCpuMs"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EmptyFrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

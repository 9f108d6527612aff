// Game-world costs: one frame of the last chapter in play (views, protagonist, tethers, sky and clouds) in
// the null backend and in offscreen GL, and building a chapter's world at load.
#include "core/PuzzleSolver.h"
#include "engine/App.h"
#include "game/ComposeTangGame.h"
#include "gameplay/ProtagonistController.h"
#include "gameplay/TangGameController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace Qiluan;

struct HeadlessGame {
    explicit HeadlessGame(Engine::RenderBackend backend = Engine::RenderBackend::Null) {
        Engine::AppConfig config = Engine::OffscreenGlConfig(1080, 1920);
        config.Backend = backend;
        App = std::make_unique<Engine::App>(config);
        // The world, sky and clouds as the game composes them; the effects of play are measured apart
        // (effects_bench).
        Game::TangGameOptions options;
        options.PlayEffects = false;
        Controller = &Game::ComposeTangGame(App->GetEngine().GetScene(), std::move(options));
    }
    std::unique_ptr<Engine::App> App;
    Gameplay::TangGameController* Controller = nullptr;
};

// CPU time of the calling thread only: what a frame costs the game's thread, without a software
// rasteriser's own threads.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Plays chapter 5's shortest solution over and over, one step whenever the world is at rest, so the
// frames include walks, turning and sliding mechanisms, tile bounces, tether curves, sky and clouds.
void PlayChapter5(benchmark::State& state, Engine::RenderBackend backend) {
    HeadlessGame game(backend);
    if (!game.App->Ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    game.Controller->StartLevel(5, false);
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    const std::vector<Core::SolverStep> steps =
        Core::PuzzleSolver::SolveFromState(level, Core::PuzzleState::CreateInitial(level), 10'000'000, false)
            .Solution;
    size_t next = 0;
    int64_t busyFrames = 0;
    double threadCpuMs = 0.0;
    game.App->RunFrame();
    for (auto _ : state) {
        if (!game.Controller->IsBusyAnimating()) {
            if (next == steps.size() || !game.Controller->IsPlaying()) {
                state.PauseTiming();
                game.Controller->StartLevel(5, false);
                game.App->RunFrame();
                next = 0;
                state.ResumeTiming();
            }
            const Core::SolverStep& step = steps[next++];
            if (step.Kind == Core::SolverActionKind::OperateMechanism) {
                game.Controller->ExecuteMechanismStep(step.TargetId, step.Delta);
            } else {
                game.Controller->ExecuteWalkToNode(step.TargetId);
            }
        }
        const double t0 = ThreadCpuMs();
        game.App->RunFrame();
        threadCpuMs += ThreadCpuMs() - t0;
        busyFrames += game.Controller->IsBusyAnimating() ? 1 : 0;
    }
    state.counters["objects"] = static_cast<double>(game.App->GetEngine().GetScene().ObjectCount());
    state.counters["animating"] =
        benchmark::Counter(static_cast<double>(busyFrames), benchmark::Counter::kAvgIterations);
    state.counters["mainThreadCpuMs"] = benchmark::Counter(threadCpuMs, benchmark::Counter::kAvgIterations);
}

void BM_Chapter5FrameInPlay(benchmark::State& state) {
    PlayChapter5(state, Engine::RenderBackend::Null);
}
BENCHMARK(BM_Chapter5FrameInPlay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frames drawn by the GL renderer at 1080x1920 (Mesa's llvmpipe here): the wall time includes
// rasterising on other threads, mainThreadCpuMs is the game thread's share.
void BM_Chapter5FrameInPlayGl(benchmark::State& state) {
    PlayChapter5(state, Engine::RenderBackend::Gl);
}
BENCHMARK(BM_Chapter5FrameInPlayGl)->Unit(benchmark::kMillisecond)->UseRealTime();

// Clearing the previous world and building chapter 5's: materials, meshes, views, tethers, protagonist,
// atmosphere and the first seam refresh.
void BM_Chapter5WorldBuild(benchmark::State& state) {
    HeadlessGame game;
    for (auto _ : state) {
        game.Controller->LoadLevelForPreview(5);
        state.PauseTiming();
        game.App->RunFrame(); // the old world goes at the end of the frame
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Chapter5WorldBuild)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Loading chapter 5 in a fresh game, whose guidance table is then built on its own thread: the load frame
// (world build) and every frame after it until the table is ready, in wall time, with the table's own
// build time. The frames must not wait for the table; longestLaterFrameMs shows whether they do.
void BM_Chapter5LoadWhileItsTableBuilds(benchmark::State& state) {
    double worst = 0.0;
    double worstCpu = 0.0; // the game thread's own share, without time lost to other processes
    double loadFrames = 0.0;
    double tableMs = 0.0;
    double frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        HeadlessGame game;
        game.App->RunFrame();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        game.Controller->StartLevel(5, false);
        game.App->RunFrame();
        const auto t1 = std::chrono::steady_clock::now();
        loadFrames += std::chrono::duration<double, std::milli>(t1 - t0).count();
        int n = 0;
        while (!game.Controller->DistanceTables().IsReady(5)) {
            const auto f0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuMs();
            game.App->RunFrame();
            worstCpu = std::max(worstCpu, ThreadCpuMs() - c0);
            worst = std::max(
                worst,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count());
            ++n;
        }
        frames += n;
        state.PauseTiming();
        game.Controller->DistanceTables().Find(5);
        tableMs += game.Controller->DistanceTables().BuildMilliseconds(5);
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["loadFrameMs"] = loadFrames / iterations;
    state.counters["longestLaterFrameMs"] = worst;
    state.counters["longestLaterFrameCpuMs"] = worstCpu;
    state.counters["framesUntilTable"] = frames / iterations;
    state.counters["tableBuildMs"] = tableMs / iterations;
}
BENCHMARK(BM_Chapter5LoadWhileItsTableBuilds)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

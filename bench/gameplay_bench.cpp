// Game-world costs: one frame of the last chapter in play (views, protagonist, tethers, sky and clouds) in
// the null backend, and building a chapter's world at load.
#include "core/PuzzleSolver.h"
#include "engine/App.h"
#include "gameplay/ProtagonistController.h"
#include "gameplay/TangGameController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Qiluan;

struct HeadlessGame {
    HeadlessGame() {
        Engine::AppConfig config;
        config.Backend = Engine::RenderBackend::Null;
        config.FixedDeltaTime = 1.0 / 60.0;
        config.Width = 1080;
        config.Height = 1920;
        App = std::make_unique<Engine::App>(config);
        Engine::GameObject& root = App->GetEngine().GetScene().CreateObject("TangGame");
        Controller = &root.AddComponent<Gameplay::TangGameController>();
    }
    std::unique_ptr<Engine::App> App;
    Gameplay::TangGameController* Controller = nullptr;
};

// Plays chapter 5's shortest solution over and over, one step whenever the world is at rest, so the
// frames include walks, turning and sliding mechanisms, tile bounces, tether curves, sky and clouds.
void BM_Chapter5FrameInPlay(benchmark::State& state) {
    HeadlessGame game;
    game.Controller->StartLevel(5, false);
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    const std::vector<Core::SolverStep> steps =
        Core::PuzzleSolver::SolveFromState(level, Core::PuzzleState::CreateInitial(level), 10'000'000, false)
            .Solution;
    size_t next = 0;
    int64_t busyFrames = 0;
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
        game.App->RunFrame();
        busyFrames += game.Controller->IsBusyAnimating() ? 1 : 0;
    }
    state.counters["objects"] = static_cast<double>(game.App->GetEngine().GetScene().ObjectCount());
    state.counters["animating"] =
        benchmark::Counter(static_cast<double>(busyFrames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Chapter5FrameInPlay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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

} // namespace

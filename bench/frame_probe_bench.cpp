// Every frame of each chapter's shortest solution through the game as the app composes it (the interface
// drawn over the world, progress and the resume record written to a data directory), in the null backend
// and in offscreen GL at 1080x1920. Each run: the switch from the title into the chapter, the drawer open
// for a while, then the solution played with a toast and the hint bubble up, and the victory screen. Per
// frame it records the game thread's CPU time and the draw calls; the counters give the minimum, median
// and maximum over every frame of the runs, the longest switch frame and the most draws in a play frame
// (with the drawer, and with the toast and the bubble). A separate case asks for a hint in chapter 5
// before its guidance table is built and reports that frame and the ones until the beacon shows.
#include "core/PuzzleSolver.h"
#include "engine/App.h"
#include "engine/Engine.h"
#include "game/ComposeTangGame.h"
#include "game/HudBridge.h"
#include "gameplay/TangGameController.h"
#include "services/TapPlatformService.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qiluan;

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Rewarded videos that end with their reward the moment they are shown.
struct InstantPreviewAds : Services::IPreviewAdHandler {
    void ShowPreviewAd(std::shared_ptr<Services::RewardedAdSession> session) override {
        session->CompleteWithReward();
    }
};

// A fresh data directory per game, removed with it.
struct TempDataDir {
    TempDataDir() {
        Path = std::filesystem::temp_directory_path() /
               ("qiluan_frame_probe_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TempDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::filesystem::path Path;
};

struct ProbedGame {
    explicit ProbedGame(Engine::RenderBackend backend) {
        Engine::AppConfig config = Engine::OffscreenGlConfig(1080, 1920);
        config.Backend = backend;
        config.DataDir = Data.Path.string();
        App = std::make_unique<Engine::App>(config);
        Engine::Engine& engine = App->GetEngine();
        Platform = std::make_unique<Services::TapPlatformService>(engine.GetLog(), engine.MainThreadHandle());
        Game::HudBridgeOptions hudOptions;
        hudOptions.Platform = Platform.get();
        Hud = std::make_unique<Game::HudBridge>(engine, std::move(hudOptions));
        Game::TangGameOptions options;
        options.Platform = Platform.get();
        options.Hud = Hud.get();
        Controller = &Game::ComposeTangGame(engine.GetScene(), std::move(options));
        Platform->SetPreviewAdHandler(&Ads);
        App->SetInterface(Hud.get());
    }
    ~ProbedGame() {
        if (App) {
            App->SetInterface(nullptr);
        }
    }
    TempDataDir Data;
    InstantPreviewAds Ads;
    std::unique_ptr<Engine::App> App;
    std::unique_ptr<Services::TapPlatformService> Platform;
    std::unique_ptr<Game::HudBridge> Hud;
    Gameplay::TangGameController* Controller = nullptr;
};

enum class FrameKind { Switch, Drawer, Play, PlayWithToastAndBubble, Victory };

struct FrameRecord {
    double CpuMs = 0.0;
    int64_t Draws = 0;
    FrameKind Kind = FrameKind::Play;
    bool Action = false; // a move or a switch was made in it
    double WallMs = 0.0; // with the time spent waiting (for the disk), which is no CPU time
    bool Clear = false;
};

struct Figures {
    std::vector<FrameRecord> Frames;

    // One frame as the app runs it, with `action` (a tap's effect: a move, a chapter switch) inside it.
    void Frame(ProbedGame& game, FrameKind kind, const std::function<void()>& action = {}) {
        const auto w0 = std::chrono::steady_clock::now();
        const double t0 = ThreadCpuMs();
        if (action) {
            action();
        }
        game.App->RunFrame();
        const double cpuMs = ThreadCpuMs() - t0;
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
        Frames.push_back({cpuMs, static_cast<int64_t>(game.App->Device().Stats().DrawCalls), kind,
                          static_cast<bool>(action), wallMs});
    }
    void Report(benchmark::State& state) const {
        std::vector<double> cpu;
        double switchMax = 0.0;
        std::vector<double> moves;
        std::vector<double> moveWalls;
        int64_t drawsPlay = 0;
        int64_t drawsDrawer = 0;
        int64_t drawsToast = 0;
        int64_t over80 = 0;
        int64_t playFrames = 0;
        for (const FrameRecord& f : Frames) {
            cpu.push_back(f.CpuMs);
            if (f.Kind == FrameKind::Switch) {
                switchMax = std::max(switchMax, f.CpuMs);
                continue;
            }
            ++playFrames;
            if (f.Clear) {
                state.counters["clearFrameCpuMs"] = f.CpuMs;
                state.counters["clearFrameWallMs"] = f.WallMs;
            }
            if (f.Action) {
                moves.push_back(f.CpuMs);
                moveWalls.push_back(f.WallMs);
            }
            over80 += f.Draws > 80 ? 1 : 0;
            drawsPlay = std::max(drawsPlay, f.Draws);
            if (f.Kind == FrameKind::Drawer) {
                drawsDrawer = std::max(drawsDrawer, f.Draws);
            } else if (f.Kind == FrameKind::PlayWithToastAndBubble) {
                drawsToast = std::max(drawsToast, f.Draws);
            }
        }
        if (cpu.empty()) {
            return;
        }
        std::sort(cpu.begin(), cpu.end());
        state.counters["frames"] = static_cast<double>(cpu.size());
        state.counters["cpuMinMs"] = cpu.front();
        state.counters["cpuMedianMs"] = cpu[cpu.size() / 2];
        state.counters["cpuMaxMs"] = cpu.back();
        state.counters["switchCpuMaxMs"] = switchMax;
        if (!moves.empty()) {
            std::sort(moves.begin(), moves.end());
            state.counters["moveFrameMedianMs"] = moves[moves.size() / 2];
            state.counters["moveFrameMaxMs"] = moves.back();
            std::sort(moveWalls.begin(), moveWalls.end());
            state.counters["moveFrameWallMedianMs"] = moveWalls[moveWalls.size() / 2];
            state.counters["moveFrameWallMaxMs"] = moveWalls.back();
        }
        state.counters["drawsMax"] = static_cast<double>(drawsPlay);
        state.counters["drawsMaxDrawer"] = static_cast<double>(drawsDrawer);
        state.counters["drawsMaxToastBubble"] = static_cast<double>(drawsToast);
        state.counters["framesOver80Draws"] = static_cast<double>(over80);
        state.counters["playFrames"] = static_cast<double>(playFrames);
    }
};

void RunChapter(ProbedGame& game, int chapter, Figures& figures) {
    // The switch from the title: the load frame and the intro that follows, until the chapter is in play.
    figures.Frame(game, FrameKind::Switch, [&] { game.Controller->StartLevel(chapter, false); });
    game.Hud->Hud().FinishIntroNow();
    for (int i = 0; i < 600 && !game.Hud->Hud().IsHudShown(); ++i) {
        figures.Frame(game, FrameKind::Switch);
    }
    for (int i = 0; i < 30; ++i) {
        figures.Frame(game, FrameKind::Play);
    }
    // The drawer, opened and closed again.
    game.Hud->Hud().OpenChapterDrawer();
    for (int i = 0; i < 60; ++i) {
        figures.Frame(game, FrameKind::Drawer);
    }
    game.Hud->Hud().HandleBackKey();
    for (int i = 0; i < 30; ++i) {
        figures.Frame(game, FrameKind::Play);
    }
    // The shortest solution, one step whenever the world is at rest, under a toast and the hint bubble.
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    const std::vector<Core::SolverStep> steps =
        Core::PuzzleSolver::SolveFromState(level, game.Controller->CurrentState(), 10'000'000, false)
            .Solution;
    game.Hud->ShowHintNudge("乘胜追击 · 再看一次续 3 步");
    size_t next = 0;
    for (int guard = 0; guard < 20000 && !game.Controller->IsLevelCleared(); ++guard) {
        std::function<void()> move;
        if (!game.Controller->IsBusyAnimating() && next < steps.size()) {
            if (next % 4 == 0) {
                game.Hud->ShowToast("一步之遥");
            }
            move = [&game, step = steps[next++]] {
                if (step.Kind == Core::SolverActionKind::OperateMechanism) {
                    game.Controller->ExecuteMechanismStep(step.TargetId, step.Delta);
                } else {
                    game.Controller->ExecuteWalkToNode(step.TargetId);
                }
            };
        }
        figures.Frame(game, FrameKind::PlayWithToastAndBubble, move);
        if (game.Controller->IsLevelCleared()) {
            figures.Frames.back().Clear = true; // the arrival on the goal, with the clear's writes
        }
    }
    for (int i = 0; i < 60; ++i) {
        figures.Frame(game, FrameKind::Victory);
    }
}

void ProbeChapter(benchmark::State& state, Engine::RenderBackend backend) {
    const int chapter = static_cast<int>(state.range(0));
    Figures figures;
    std::unique_ptr<ProbedGame> game;
    for (auto _ : state) {
        state.PauseTiming();
        game.reset(); // the last game goes untimed
        game = std::make_unique<ProbedGame>(backend);
        if (!game->App->Ok() || (backend == Engine::RenderBackend::Gl && !game->App->HasGpu())) {
            state.SkipWithError("no GL context");
            break;
        }
        for (int i = 0; i < 10; ++i) {
            game->App->RunFrame();
        }
        state.ResumeTiming();
        RunChapter(*game, chapter, figures);
    }
    figures.Report(state);
}

void BM_FrameProbe(benchmark::State& state) {
    ProbeChapter(state, Engine::RenderBackend::Null);
}
BENCHMARK(BM_FrameProbe)->DenseRange(0, 5)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FrameProbeGl(benchmark::State& state) {
    ProbeChapter(state, Engine::RenderBackend::Gl);
}
BENCHMARK(BM_FrameProbeGl)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A paid hint in chapter 5 asked for before its guidance table is built: the frame that opens the hint
// modal (its live step count), the frame of the request and every frame until the beacon's table is
// ready, on the game thread; and whether the beacon then shows.
void BM_FrameProbeHintBeforeTable(benchmark::State& state) {
    double worst = 0.0;
    double modalWorst = 0.0;
    double frames = 0.0;
    double guided = 0.0;
    std::unique_ptr<ProbedGame> probed;
    for (auto _ : state) {
        state.PauseTiming();
        probed.reset();
        probed = std::make_unique<ProbedGame>(Engine::RenderBackend::Null);
        ProbedGame& game = *probed;
        for (int i = 0; i < 10; ++i) {
            game.App->RunFrame();
        }
        game.Controller->StartLevel(5, false);
        game.App->RunFrame();
        game.Hud->Hud().FinishIntroNow();
        state.ResumeTiming();
        const double m0 = ThreadCpuMs();
        game.Hud->Hud().OpenHintAdModal();
        game.App->RunFrame();
        modalWorst = std::max(modalWorst, ThreadCpuMs() - m0);
        game.Hud->Hud().HandleBackKey();
        const double t0 = ThreadCpuMs();
        game.Controller->RequestRewardedAdHint({});
        game.App->RunFrame();
        worst = std::max(worst, ThreadCpuMs() - t0);
        while (!game.Controller->DistanceTables().IsReady(5)) {
            const double c0 = ThreadCpuMs();
            game.App->RunFrame();
            worst = std::max(worst, ThreadCpuMs() - c0);
            frames += 1.0;
        }
        for (int i = 0; i < 3; ++i) {
            const double c0 = ThreadCpuMs();
            game.App->RunFrame();
            worst = std::max(worst, ThreadCpuMs() - c0);
        }
        guided += game.Controller->IsGuidanceActive() ? 1.0 : 0.0;
    }
    state.counters["longestFrameCpuMs"] = worst;
    state.counters["hintModalFrameCpuMs"] = modalWorst;
    state.counters["guidedOnceReady"] = guided / static_cast<double>(state.iterations());
    state.counters["framesUntilTable"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameProbeHintBeforeTable)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

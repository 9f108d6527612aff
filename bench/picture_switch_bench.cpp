// What a player feels when a picture changes: the game thread's CPU time of the longest frame of a chapter
// switch, a restart and the first chapter after the title (the switch frame and the frames after it, while
// the backdrop arrives and is uploaded), in the null backend and in offscreen GL at 1080x1920; and the cost
// of decoding a backdrop into the layout the GPU takes. Each switch reports min/median/max over its runs.
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RenderDevice.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "gameplay/TangEffects.h"
#include "gameplay/TangGameController.h"
#include "visuals/TangAtmosphereRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace Qiluan;

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Frames after a switch that still count as part of it: the backdrop arrives from its decoder and is
// uploaded within them on this machine.
constexpr int FramesAfterSwitch = 30;

struct SwitchGame {
    explicit SwitchGame(Engine::RenderBackend backend) {
        Engine::AppConfig config = Engine::OffscreenGlConfig(1080, 1920);
        config.Backend = backend;
        // A player's clock: the pictures arrive when their decoder is done, not at a fixed frame.
        config.FixedDeltaTime = 0.0;
        App = std::make_unique<Engine::App>(config);
        App->GetEngine().Pictures().SetWaitForDecodes(false);
        Engine::Scene& scene = App->GetEngine().GetScene();
        Engine::GameObject& host = scene.CreateObject("TangGame");
        Engine::Camera* cam = scene.MainCamera();
        if (cam == nullptr) {
            cam = &scene.CreateObject("Main Camera").AddComponent<Engine::Camera>();
            scene.SetMainCamera(cam);
        }
        auto& rig = scene.CreateObject("TangServices").AddComponent<Visuals::TangAtmosphereRig>();
        rig.Initialize(cam);
        Gameplay::TangGameServices services;
        services.Camera = cam;
        services.Atmosphere = &rig;
        Gameplay::UseTangEffects(services, [](Visuals::TangInteractiveVfx&) {});
        Controller = &host.AddComponent<Gameplay::TangGameController>(std::move(services));
    }
    bool Usable(Engine::RenderBackend backend) const {
        return App->Ok() && (backend != Engine::RenderBackend::Gl || App->HasGpu());
    }
    // The longest frame of a change made by `change` inside the frame it happens in.
    template <typename Change>
    double LongestFrameMs(Change&& change) {
        double longest = 0.0;
        const double t0 = ThreadCpuMs();
        change();
        App->RunFrame();
        longest = ThreadCpuMs() - t0;
        for (int i = 0; i < FramesAfterSwitch; ++i) {
            const double t = ThreadCpuMs();
            App->RunFrame();
            longest = std::max(longest, ThreadCpuMs() - t);
        }
        return longest;
    }
    std::unique_ptr<Engine::App> App;
    Gameplay::TangGameController* Controller = nullptr;
};

void Report(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) {
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["minMs"] = ms.front();
    state.counters["medianMs"] = ms[ms.size() / 2];
    state.counters["maxMs"] = ms.back();
}

// Chapter 1 → 2 → 3 → 4 → 5 → 1 …, as the drawer and 下一卷 switch them.
void ChapterSwitch(benchmark::State& state, Engine::RenderBackend backend) {
    SwitchGame game(backend);
    if (!game.Usable(backend)) {
        state.SkipWithError("no GL context");
        return;
    }
    game.Controller->StartLevel(1, false);
    for (int i = 0; i < 60; ++i) {
        game.App->RunFrame();
    }
    std::vector<double> longest;
    int chapter = 1;
    for (auto _ : state) {
        chapter = chapter % 5 + 1;
        const double ms = game.LongestFrameMs([&] { game.Controller->StartLevel(chapter, false); });
        state.SetIterationTime(ms * 1e-3);
        longest.push_back(ms);
    }
    Report(state, std::move(longest));
}

void BM_ChapterSwitchLongestFrame(benchmark::State& state) {
    ChapterSwitch(state, Engine::RenderBackend::Null);
}
BENCHMARK(BM_ChapterSwitchLongestFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_ChapterSwitchLongestFrameGl(benchmark::State& state) {
    ChapterSwitch(state, Engine::RenderBackend::Gl);
}
BENCHMARK(BM_ChapterSwitchLongestFrameGl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// R in chapter 5: the same chapter built again.
void Restart(benchmark::State& state, Engine::RenderBackend backend) {
    SwitchGame game(backend);
    if (!game.Usable(backend)) {
        state.SkipWithError("no GL context");
        return;
    }
    game.Controller->StartLevel(5, false);
    for (int i = 0; i < 60; ++i) {
        game.App->RunFrame();
    }
    std::vector<double> longest;
    for (auto _ : state) {
        const double ms = game.LongestFrameMs([&] { game.Controller->ResetCurrentLevel(); });
        state.SetIterationTime(ms * 1e-3);
        longest.push_back(ms);
    }
    Report(state, std::move(longest));
}

void BM_RestartLongestFrame(benchmark::State& state) {
    Restart(state, Engine::RenderBackend::Null);
}
BENCHMARK(BM_RestartLongestFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_RestartLongestFrameGl(benchmark::State& state) {
    Restart(state, Engine::RenderBackend::Gl);
}
BENCHMARK(BM_RestartLongestFrameGl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The title (where the game starts) to chapter 5, a fresh game each run.
void TitleToChapter(benchmark::State& state, Engine::RenderBackend backend) {
    std::vector<double> longest;
    for (auto _ : state) {
        state.PauseTiming();
        SwitchGame game(backend);
        if (!game.Usable(backend)) {
            state.SkipWithError("no GL context");
            return;
        }
        for (int i = 0; i < 60; ++i) {
            game.App->RunFrame();
        }
        state.ResumeTiming();
        const double ms = game.LongestFrameMs([&] { game.Controller->StartLevel(5, false); });
        state.SetIterationTime(ms * 1e-3);
        longest.push_back(ms);
    }
    Report(state, std::move(longest));
}

void BM_TitleToChapterLongestFrame(benchmark::State& state) {
    TitleToChapter(state, Engine::RenderBackend::Null);
}
BENCHMARK(BM_TitleToChapterLongestFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_TitleToChapterLongestFrameGl(benchmark::State& state) {
    TitleToChapter(state, Engine::RenderBackend::Gl);
}
BENCHMARK(BM_TitleToChapterLongestFrameGl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- Render targets ----

// The device's own render targets at a phone's sizes (bytes as allocated; on-chip samples take none), and
// what a frame with nothing in it costs the game thread there.
void BM_RenderTargets(benchmark::State& state) {
    Engine::AppConfig config =
        Engine::OffscreenGlConfig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Engine::App app(config);
    if (!app.Ok() || !app.HasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine::Scene& scene = app.GetEngine().GetScene();
    scene.SetMainCamera(&scene.CreateObject("Main Camera").AddComponent<Engine::Camera>());
    for (auto _ : state) {
        app.RunFrame();
    }
    const Engine::RenderTargetInfo targets = app.Device().RenderTargets();
    state.counters["targetMiB"] = static_cast<double>(targets.Bytes) / 1048576.0;
    state.counters["samples"] = targets.Samples;
    state.counters["onChip"] = targets.OnChipMsaa ? 1 : 0;
}
BENCHMARK(BM_RenderTargets)
    ->Args({1080, 1920})
    ->Args({1080, 2400})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// ---- Decoding a backdrop ----

std::filesystem::path BackdropFile() {
    Engine::Log quiet(Engine::LogLevel::Silent);
    const Engine::Resources resources(Engine::Resources::DefaultRoots(), quiet);
    return resources.Find("Backdrops/BG_L5_TaijiPhoenix", Engine::Resources::PictureExtensions())
        .value_or(std::filesystem::path());
}

// Top row first, then flipped into a texture: the path pictures took before they decoded straight into
// the GPU's row order.
void BM_DecodeBackdropThenFlip(benchmark::State& state) {
    const auto file = BackdropFile();
    for (auto _ : state) {
        auto image = Engine::ReadImageFile(file);
        auto texture = image ? Engine::Texture::FromImage(*image) : nullptr;
        benchmark::DoNotOptimize(texture);
    }
}
BENCHMARK(BM_DecodeBackdropThenFlip)->Unit(benchmark::kMillisecond);

// Straight into the texture's bottom-up rows, once.
void BM_DecodeBackdropIntoTexture(benchmark::State& state) {
    const auto file = BackdropFile();
    for (auto _ : state) {
        auto texture = Engine::Texture::FromFile(file);
        benchmark::DoNotOptimize(texture);
    }
}
BENCHMARK(BM_DecodeBackdropIntoTexture)->Unit(benchmark::kMillisecond);

} // namespace

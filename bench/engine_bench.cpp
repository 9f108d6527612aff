// Frame cost of the host layer: 500 cube renderers with per-renderer colour overrides, iso camera.
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Gl.h"
#include "engine/MeshRenderer.h"
#include "engine/RenderDevice.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

using namespace Qiluan::Engine;

namespace {

void BuildScene(Engine& engine, int count) {
    Scene& scene = engine.GetScene();
    GameObject& camObj = scene.CreateObject("Main Camera");
    Camera& cam = camObj.AddComponent<Camera>();
    cam.OrthographicSize = 14.0f;
    cam.NearClip = -40.0f;
    cam.FarClip = 120.0f;
    camObj.GetTransform().SetLocalEulerAngles({35.26439f, 45.0f, 0.0f});
    camObj.GetTransform().SetLocalPosition(-camObj.GetTransform().Forward() * 28.0f);
    scene.SetMainCamera(&cam);
    auto shared = engine.DefaultMaterial();
    auto mesh = engine.PrimitiveMesh(PrimitiveType::Cube);
    const int side = 23;
    for (int i = 0; i < count; ++i) {
        GameObject& o = scene.CreateObject("Cube");
        auto& r = o.AddComponent<MeshRenderer>(mesh, shared);
        r.GetPropertyBlock().SetColor(
            "_Color", {0.3f + 0.7f * float(i % 7) / 7.0f, 0.5f, 0.9f - 0.6f * float(i % 5) / 5.0f, 1});
        r.GetPropertyBlock().SetFloat("_EmissionStrength", 0.1f * float(i % 3));
        o.GetTransform().SetLocalPosition({float(i % side) - side / 2.0f, float(i / (side * side)),
                                           float((i / side) % side) - side / 2.0f});
        o.GetTransform().SetLocalScale(glm::vec3(0.9f));
    }
}

// CPU time of the calling thread only: what the frame costs the game's thread, without the driver's
// rasteriser threads.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

AppConfig BenchConfig(RenderBackend backend) {
    AppConfig cfg;
    cfg.Backend = backend;
    cfg.HiddenWindow = true;
    cfg.Width = 1080;
    cfg.Height = 1920;
    cfg.Vsync = false;
    cfg.FixedDeltaTime = 1.0 / 60.0;
    cfg.DataDir = (std::filesystem::temp_directory_path() / "qiluan_engine_bench").string();
    return cfg;
}

// Whole frame (events, updates, tasks, draw-list build and sort) with the null device.
void BM_NullFrame500Renderers(benchmark::State& state) {
    App app(BenchConfig(RenderBackend::Null));
    BuildScene(app.GetEngine(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        app.RunFrame();
    }
    state.counters["draws"] = app.Device().Stats().DrawCalls;
}
BENCHMARK(BM_NullFrame500Renderers)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// GL submission cost of one frame (draw list, state changes, uniforms, draw calls) at 1080×1920; the GPU
// work (llvmpipe rasterising on other threads) is waited for outside the timed part.
void BM_GlSubmit500Renderers(benchmark::State& state) {
    App app(BenchConfig(RenderBackend::Gl));
    if (!app.Ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    BuildScene(app.GetEngine(), static_cast<int>(state.range(0)));
    Engine& engine = app.GetEngine();
    app.RunFrame(); // first frame uploads meshes and compiles shaders
    double threadCpu = 0.0;
    for (auto _ : state) {
        const double t0 = ThreadCpuMs();
        app.Device().RenderFrame(engine.GetScene(), engine.Overlay(), engine.GetTime());
        threadCpu += ThreadCpuMs() - t0;
        state.PauseTiming();
        app.GL()->Finish();
        state.ResumeTiming();
    }
    state.counters["mainThreadCpuMs"] = threadCpu / static_cast<double>(state.iterations());
    state.counters["draws"] = app.Device().Stats().DrawCalls;
    state.counters["materialSwitches"] = app.Device().Stats().MaterialSwitches;
}
// Arg 0 gives the fixed cost of a frame (clears, MSAA resolve) to subtract.
BENCHMARK(BM_GlSubmit500Renderers)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full GL frame including rasterisation, MSAA resolve and present, as wall time.
void BM_GlFullFrame500Renderers(benchmark::State& state) {
    App app(BenchConfig(RenderBackend::Gl));
    if (!app.Ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    BuildScene(app.GetEngine(), 500);
    app.RunFrame();
    for (auto _ : state) {
        app.RunFrame();
        app.GL()->Finish();
    }
}
BENCHMARK(BM_GlFullFrame500Renderers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

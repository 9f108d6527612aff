// The interface's draw-list build (tree walk, quads, texture batching) of a busy, unchanging screen, with the
// heap allocations it makes per build counted (the target once warm is none).
#include "BusyScreen.h"
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <span>
#include <string>

namespace {

using namespace Qiluan::Engine::UI;

// Every card the same caption, so the glyphs are rasterised once; no text at all without a CJK font.
const char* const Caption[] = {"第一回 丹阙折檐"};

void BM_DrawListBuild(benchmark::State& state) {
    UiContext context;
    Canvas canvas(context, "Bench", 10);
    const auto font = context.Fonts.LoadFirstInstalled({"Noto Serif CJK SC", "Noto Sans CJK SC"}, 36);
    Bench::BuildBusyScreen(canvas, font,
                           font ? std::span<const char* const>(Caption) : std::span<const char* const>());
    canvas.Layout({1080, 1920});
    Qiluan::Engine::OverlayBatch batch;
    for (int i = 0; i < 3; ++i) { // warm: every scratch list reaches its working size
        batch.Clear();
        canvas.BuildDrawList(batch);
    }
    int64_t allocations = 0;
    for (auto _ : state) {
        Bench::StartCountingAllocations();
        batch.Clear();
        canvas.BuildDrawList(batch);
        allocations += Bench::StopCountingAllocations();
        benchmark::DoNotOptimize(batch.Vertices().data());
    }
    state.counters["allocsPerBuild"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["drawCalls"] = static_cast<double>(batch.Commands().size());
    state.counters["quads"] = static_cast<double>(batch.Vertices().size() / 4);
}
BENCHMARK(BM_DrawListBuild)->Unit(benchmark::kMicrosecond);

} // namespace

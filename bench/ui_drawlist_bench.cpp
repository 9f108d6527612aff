// The interface's draw-list build (tree walk, quads, texture batching) of a busy, unchanging screen, with the
// heap allocations it makes per build counted (the target once warm is none).
#include "CountingAllocator.h"
#include "engine/ui/Canvas.h"
#include "ui/TangUiSpriteFactory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Qiluan::Engine::UI;
using Qiluan::UI::TangUiIconKind;
using Qiluan::UI::TangUiSpriteFactory;

// Panels with rings, icon pips and a caption each, in four columns: overlapping textures to batch.
void BuildScreen(Canvas& canvas, const FontPtr& font) {
    const auto panel = TangUiSpriteFactory::GetRoundedRect(128, 22, 0, false);
    const auto ring = TangUiSpriteFactory::GetRoundedRect(128, 22, 2.2f, true);
    const auto icon = TangUiSpriteFactory::GetIcon(TangUiIconKind::SealLit, 64);
    for (int column = 0; column < 4; ++column) {
        UiNode& col = canvas.Root().AddChild("Column");
        col.rect.AnchorAt({0.125f + 0.25f * static_cast<float>(column), 0.5f}, {260, 1800});
        col.layout = LayoutGroup{LayoutAxis::Vertical, 8, {}, TextAnchor::UpperCenter, true};
        for (int row = 0; row < 10; ++row) {
            UiNode& card = col.AddChild("Card");
            card.rect.sizeDelta = {250, 160};
            card.image =
                Image{panel, {0.14f, 0.12f, 0.21f, 0.78f}, ImageType::Sliced, AspectMode::Stretch, true};
            UiNode& r = card.AddChild("Ring");
            r.rect.Stretch();
            r.image = Image{ring, {0.96f, 0.83f, 0.5f, 0.45f}, ImageType::Sliced, AspectMode::Stretch, false};
            for (int k = 0; k < 5; ++k) {
                UiNode& pip = card.AddChild("Pip");
                pip.rect.AnchorAt({0.15f + 0.15f * static_cast<float>(k), 0.2f}, {30, 30});
                pip.image =
                    Image{icon, {0.38f, 0.92f, 0.78f, 1}, ImageType::Simple, AspectMode::Stretch, false};
            }
            if (font) {
                UiNode& t = card.AddChild("Text");
                t.rect.Stretch({14, 40}, {-14, -4});
                t.text = Text{"第一回 丹阙折檐", font, 22, {0.98f, 0.95f, 0.89f, 1}, TextAnchor::UpperLeft};
                t.shadow = Shadow{};
            }
        }
    }
}

void BM_DrawListBuild(benchmark::State& state) {
    UiContext context;
    Canvas canvas(context, "Bench", 10);
    const auto font = context.fonts.LoadFirstInstalled({"Noto Serif CJK SC", "Noto Sans CJK SC"}, 36);
    BuildScreen(canvas, font);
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

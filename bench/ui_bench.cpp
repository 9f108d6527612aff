// Speed of the UI toolkit: layout plus draw-list building of a busy screen, glyph rasterisation into the
// growing atlas, procedural icon generation; and of the game's interface: building every screen and one frame
// of the busiest ones.
#include "BusyScreen.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiOverlay.h"
#include "ui/HudSandbox.h"
#include "ui/TangUiSpriteFactory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Qiluan::Engine::UI;
using Qiluan::UI::TangUiIconKind;
using Qiluan::UI::TangUiSpriteFactory;

const std::vector<std::string> Families = {"Noto Serif CJK SC", "Noto Sans CJK SC"};

// Like a full modal over the HUD: 284 elements (sliced panels, icons, rows in layout groups) and 40 texts.
const char* const Captions[] = {"第一回 丹阙折檐", "本回共需点亮 3 枚镇宫玉玺，含 2 处绮鸾机关。", "天机指引",
                                "飞檐接云汉\n一转隔蓬莱"};

void BM_LayoutAndDrawList(benchmark::State& state) {
    UiContext context;
    Canvas canvas(context, "Bench", 10);
    const auto font = context.Fonts.LoadFirstInstalled(Families, 36);
    Bench::BuildBusyScreen(canvas, font, Captions);
    Qiluan::Engine::OverlayBatch batch;
    canvas.Layout({1080, 1920}); // first layout rasterises the glyphs
    for (auto _ : state) {
        canvas.Update(1.0f / 60.0f);
        canvas.Layout({1080, 1920});
        batch.Clear();
        canvas.BuildDrawList(batch);
        benchmark::DoNotOptimize(batch.Vertices().data());
    }
    state.counters["quads"] = static_cast<double>(batch.Vertices().size() / 4);
    state.counters["drawCalls"] = static_cast<double>(batch.Commands().size());
}
BENCHMARK(BM_LayoutAndDrawList)->Unit(benchmark::kMicrosecond);

// Every text changes every frame: line breaking and placement are redone (glyphs already cached).
void BM_LayoutWithChangingTexts(benchmark::State& state) {
    UiContext context;
    Canvas canvas(context, "Bench", 10);
    const auto font = context.Fonts.LoadFirstInstalled(Families, 36);
    Bench::BuildBusyScreen(canvas, font, Captions);
    std::vector<UiNode*> texts;
    auto collect = [&](auto&& self, UiNode& n) -> void {
        if (n.Text) {
            texts.push_back(&n);
        }
        for (const auto& c : n.Children()) {
            self(self, *c);
        }
    };
    collect(collect, canvas.Root());
    Qiluan::Engine::OverlayBatch batch;
    canvas.Layout({1080, 1920});
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (UiNode* t : texts) {
            t->Text->Content =
                (frame & 1) ? "本回共需点亮 3 枚镇宫玉玺，含 2 处绮鸾机关。" : "第一回 丹阙折檐 天机指引";
        }
        canvas.Layout({1080, 1920});
        batch.Clear();
        canvas.BuildDrawList(batch);
        benchmark::DoNotOptimize(batch.Vertices().data());
    }
}
BENCHMARK(BM_LayoutWithChangingTexts)->Unit(benchmark::kMicrosecond);

// A glyph never seen before: FreeType rasterisation plus atlas placement, growth included.
void BM_NewGlyph(benchmark::State& state) {
    FontLibrary library;
    const auto font = library.LoadFirstInstalled(Families, 36);
    char32_t next = 0x4E00;
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->Glyph(next++, 36.0f).Advance);
    }
    state.counters["atlasGrowths"] = library.Atlas().GrowCount();
}
BENCHMARK(BM_NewGlyph)->Iterations(4000)->Unit(benchmark::kMicrosecond);

// One 128 px icon from its distance field (uncached: a new size every time).
void BM_GenerateIcon128(benchmark::State& state) {
    TangUiSpriteFactory sprites;
    int k = 0;
    for (auto _ : state) {
        auto sprite = sprites.GetIcon(static_cast<TangUiIconKind>(k % 22), 128);
        benchmark::DoNotOptimize(sprite.get());
        sprite->Destroy(); // next request regenerates
        ++k;
    }
}
BENCHMARK(BM_GenerateIcon128)->Unit(benchmark::kMicrosecond);

} // namespace

// The interface of the game with stand-in data (the sandbox builds the six chapters, the world backdrop and
// every screen). Every build generates the sprites its screens use (each interface owns its sprite factory);
// the cold run also opens the font and fills its first glyphs.
void BM_BuildEveryScreenCold(benchmark::State& state) {
    for (auto _ : state) {
        UiContext context;
        UiOverlay overlay(context);
        Qiluan::UI::HudSandbox sandbox(overlay, context.Fonts.LoadFirstInstalled(Families, 36));
        benchmark::DoNotOptimize(sandbox.Hud.Canvas());
    }
}
BENCHMARK(BM_BuildEveryScreenCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildEveryScreen(benchmark::State& state) {
    UiContext context;
    const auto font = context.Fonts.LoadFirstInstalled(Families, 36);
    for (auto _ : state) {
        UiOverlay overlay(context);
        Qiluan::UI::HudSandbox sandbox(overlay, font);
        benchmark::DoNotOptimize(sandbox.Hud.Canvas());
    }
}
BENCHMARK(BM_BuildEveryScreen)->Unit(benchmark::kMillisecond);

// One frame of the interface on the busiest screens: HUD in play with a toast and the nudge bubble, and the
// chapter drawer over it; the HUD's own update, then layout and the draw list of every canvas.
void BM_HudFrame(benchmark::State& state) {
    UiContext context;
    UiOverlay overlay(context);
    Qiluan::UI::HudSandbox sandbox(overlay, context.Fonts.LoadFirstInstalled(Families, 36));
    const auto scene = static_cast<Qiluan::UI::HudScene>(state.range(0));
    sandbox.Show(scene, 2);
    sandbox.Hud.SetRunning(true);
    sandbox.Hud.SetScreen({{1080, 1920}, {}});
    Qiluan::Engine::OverlayBatch batch;
    overlay.Update(1.0f / 60.0f, {1080, 1920}); // first layout rasterises the glyphs
    for (auto _ : state) {
        sandbox.Hud.Update(1.0f / 60.0f, 1.0f / 60.0f);
        overlay.Update(1.0f / 60.0f, {1080, 1920});
        batch.Clear();
        overlay.Draw(batch);
        benchmark::DoNotOptimize(batch.Vertices().data());
    }
    state.counters["quads"] = static_cast<double>(batch.Vertices().size() / 4);
    state.counters["drawCalls"] = static_cast<double>(batch.Commands().size());
}
BENCHMARK(BM_HudFrame)
    ->Arg(static_cast<int>(Qiluan::UI::HudScene::Hud))
    ->Arg(static_cast<int>(Qiluan::UI::HudScene::Drawer))
    ->Unit(benchmark::kMicrosecond);

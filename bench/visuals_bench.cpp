// Cost of generating a chapter's procedural geometry: meshes are built once per level load.
#include "visuals/TangMeshFactory.h"
#include "visuals/TangMeshFactoryLevelSet.h"

#include "core/TangLevelCatalog.h"

#include <benchmark/benchmark.h>

using namespace Qiluan;

namespace {

// Built on the first call and kept for the rest of the run. BM_AllChapterMeshes makes that first
// call inside its timed loop if no other benchmark has run before it, while BM_ChapterMeshes calls
// it ahead of its loop.
const std::vector<Core::LevelDefinition>& Levels() {
    static const std::vector<Core::LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    return levels;
}

// Every mesh of all six chapters: tiles, substructures, roofs, ornaments, handles and the protagonist.
void BM_AllChapterMeshes(benchmark::State& state) {
    size_t vertices = 0;
    size_t meshes = 0;
    for (auto _ : state) {
        // Both counts restart in each iteration, so the counters report one pass over the chapters
        // and do not grow with the number of iterations.
        vertices = 0;
        meshes = 0;
        for (const Core::LevelDefinition& level : Levels()) {
            const std::vector<Engine::MeshData> set = Visuals::TangMeshFactoryLevelSet::BuildAll(level);
            meshes += set.size();
            for (const Engine::MeshData& m : set) {
                vertices += m.Positions.size();
            }
            benchmark::DoNotOptimize(set.data());
        }
    }
    state.counters["meshes"] = static_cast<double>(meshes);
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_AllChapterMeshes)->Unit(benchmark::kMillisecond);

void BM_ChapterMeshes(benchmark::State& state) {
    const Core::LevelDefinition& level = Levels()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        // The temporary vector lives until the end of the statement, so the pointer is valid while
        // it is passed on. Freeing the meshes then falls inside the measured time.
        benchmark::DoNotOptimize(Visuals::TangMeshFactoryLevelSet::BuildAll(level).data());
    }
    // The argument is only a chapter index, so the label adds the level's Id to make the result
    // rows readable.
    state.SetLabel(level.Id);
}
BENCHMARK(BM_ChapterMeshes)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_ProtagonistMeshes(benchmark::State& state) {
    for (auto _ : state) {
        // The three meshes are built one after another, so the reported time is their sum.
        benchmark::DoNotOptimize(Visuals::TangMeshFactory::BuildProtagonistMesh().Positions.data());
        benchmark::DoNotOptimize(Visuals::TangMeshFactory::BuildProtagonistHaloMesh().Positions.data());
        benchmark::DoNotOptimize(Visuals::TangMeshFactory::BuildProtagonistRibbonsMesh().Positions.data());
    }
}
BENCHMARK(BM_ProtagonistMeshes)->Unit(benchmark::kMicrosecond);

} // namespace

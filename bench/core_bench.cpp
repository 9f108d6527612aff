// Speed of the solver, the walk graph and the distance table on the real chapters.
#include "core/DistanceTable.h"
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleSolver.h"
#include "core/TangLevelCatalog.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Qiluan::Core;

namespace {

// The function-local static builds the catalogue on the first call and every later call returns
// the same vector. The benchmarks call this before their timed loops, so building the catalogue is
// not measured, and references to its elements stay valid for the whole run.
const std::vector<LevelDefinition>& Levels() {
    static const std::vector<LevelDefinition> levels = TangLevelCatalog::CreateAllLevels();
    return levels;
}

void BM_SolveExact(benchmark::State& state) {
    const LevelDefinition& level = Levels()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(PuzzleSolver::SolveExact(level, 10000000));
    }
}
// DenseRange includes both ends, so this registers arguments 0 to 5. Each one is used as an
// unchecked index into Levels(), so the range must stay within the size of the catalogue.
BENCHMARK(BM_SolveExact)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_SolveFromStateChapter5Guidance(benchmark::State& state) {
    const LevelDefinition& level = Levels()[5];
    const PuzzleState start = PuzzleState::CreateInitial(level);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PuzzleSolver::SolveFromState(level, start, 120000, false));
    }
}
BENCHMARK(BM_SolveFromStateChapter5Guidance)->Unit(benchmark::kMillisecond);

void BM_BuildAdjacency(benchmark::State& state) {
    const LevelDefinition& level = Levels()[static_cast<size_t>(state.range(0))];
    const PuzzleState start = PuzzleState::CreateInitial(level);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PuzzleGraphEngine::BuildAdjacency(level, start));
    }
}
BENCHMARK(BM_BuildAdjacency)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_DistanceTableBuild(benchmark::State& state) {
    const LevelDefinition& level = Levels()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(DistanceTable::Build(level));
    }
}
BENCHMARK(BM_DistanceTableBuild)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Next-step queries over a spread of reachable states of chapter 5.
void BM_DistanceTableNextStep(benchmark::State& state) {
    const LevelDefinition& level = Levels()[5];
    static const DistanceTable table = DistanceTable::Build(level);
    std::vector<PuzzleState> samples;
    PuzzleState s = PuzzleState::CreateInitial(level);
    while (samples.size() < 64) {
        samples.push_back(s);
        const auto step = table.NextStep(s);
        if (!step) {
            s = PuzzleState::CreateInitial(level);
            continue;
        }
        s = ApplyMove(level, s, Move::FromStep(*step)).After;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.NextStep(samples[i++ % samples.size()]));
    }
}
BENCHMARK(BM_DistanceTableNextStep)->Unit(benchmark::kMicrosecond);

} // namespace

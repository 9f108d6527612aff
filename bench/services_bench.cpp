// The archive under a crowded file: merging the catalog's snapshot with an archive of many chapter entries
// (190,000 fit under the read cap), and a whole clear's archive work from read to rename.
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "services/CloudSavePayload.h"
#include "services/TapPlatformService.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace Qiluan::Services;

namespace {

CloudSavePayloadV2 Snapshot() {
    CloudSavePayloadV2 p;
    for (const char* id :
         {"L0_TutorialPenglai", "L1_VermilionEaves", "L2_B", "L3_C", "L4_D", "L5_TaijiPalace"}) {
        p.Chapters.push_back({id, true, 30});
    }
    return p;
}

CloudSavePayloadV2 Crowded(int64_t n) {
    CloudSavePayloadV2 p;
    p.Chapters.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        p.Chapters.push_back({"X" + std::to_string(i), i % 2 == 0, static_cast<int>(i % 50)});
    }
    return p;
}

void BM_MergeCrowdedArchive(benchmark::State& state) {
    const CloudSavePayloadV2 local = Snapshot();
    const CloudSavePayloadV2 remote = Crowded(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MergeSaves(&local, &remote));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeCrowdedArchive)->Arg(6)->Arg(60000)->Arg(190000)->Unit(benchmark::kMillisecond);

// What a clear does with the archive: read and parse the file, merge, write the result (the file written
// again each time, so every iteration starts from the crowded one).
void BM_ClearWithCrowdedArchiveOnDisk(benchmark::State& state) {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("qiluan_bench_" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    std::string text = R"({"version":2,"chapters":[)";
    for (int64_t i = 0; i < state.range(0); ++i) {
        std::string id; // base 36, so that 190,000 entries stay under the read cap
        for (int64_t v = i; id.empty() || v > 0; v /= 36) {
            id += "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
        }
        text += (i ? ",{\"chapterId\":\"" : "{\"chapterId\":\"") + id + "\"}";
    }
    text += "]}";
    Qiluan::Engine::Log log(Qiluan::Engine::LogLevel::Silent);
    TapPlatformService svc(log, std::make_shared<Qiluan::Engine::MainThreadQueue>(),
                           std::make_unique<DesktopRewardedVideoBridge>());
    svc.Initialize(TapPlatformConfig{}, dir);
    const CloudSavePayloadV2 snapshot = Snapshot();
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(svc.LocalSavePath(), std::ios::binary) << text;
        state.ResumeTiming();
        const auto onDisk = svc.LoadLocalDiskSave();
        CloudSavePayloadV2 merged = MergeSaves(&snapshot, onDisk ? &*onDisk : nullptr);
        benchmark::DoNotOptimize(svc.WriteLocalDiskSave(&merged));
    }
    state.counters["file_bytes"] = static_cast<double>(text.size());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ClearWithCrowdedArchiveOnDisk)->Arg(60000)->Arg(190000)->Unit(benchmark::kMillisecond);

} // namespace

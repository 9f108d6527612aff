// Start-up and mode-change synthesis cost, and the mixer's cost per device callback.
#include "audio/TangAudioEngine.h"
#include "audio/TangSynthesisVoices.h"

#include "engine/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

namespace {

using Qiluan::Audio::TangAudioEngine;

// What Initialize synthesizes: the fixed clips plus one mode-keyed set.
void BM_SynthesizeFixedPlusModeSet(benchmark::State& state) {
    for (auto _ : state) {
        auto fixed = TangAudioEngine::BuildFixedClips();
        auto keyed = TangAudioEngine::BuildModeKeyedClips(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(fixed.FallbackAmbientClip->Samples.data());
        benchmark::DoNotOptimize(keyed.VictoryClip->Samples.data());
    }
    state.SetLabel("mode " + std::to_string(state.range(0)));
}
BENCHMARK(BM_SynthesizeFixedPlusModeSet)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The whole start-up of the sound component: sources, fixed clips, mode 0, title fade begun.
void BM_InitializeAudioEngine(benchmark::State& state) {
    Qiluan::Engine::AudioMixer mixer(48000);
    for (auto _ : state) {
        TangAudioEngine audio(mixer,
                              [](const std::string&) -> Qiluan::Engine::AudioClipHandle { return nullptr; });
        audio.Initialize();
        benchmark::DoNotOptimize(audio.CurrentModeIndex());
        mixer.Collect();
    }
}
BENCHMARK(BM_InitializeAudioEngine)->Unit(benchmark::kMillisecond);

// What a chapter change with a new scale synthesizes.
void BM_SynthesizeModeKeyedSet(benchmark::State& state) {
    for (auto _ : state) {
        auto keyed = TangAudioEngine::BuildModeKeyedClips(2);
        benchmark::DoNotOptimize(keyed.VictoryClip->Samples.data());
    }
}
BENCHMARK(BM_SynthesizeModeKeyedSet)->Unit(benchmark::kMillisecond);

void BM_StereoReverbVictoryLength(benchmark::State& state) {
    const std::vector<float> mono(Qiluan::Audio::Voices::VictoryFrames, 0.1f);
    for (auto _ : state) {
        auto out = Qiluan::Audio::Voices::StereoReverb(mono, 0.52);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StereoReverbVictoryLength)->Unit(benchmark::kMillisecond);

// One 1024-frame callback at 48 kHz with N voices of 44.1 kHz clips (the resampling path).
// The callback period is 21.3 ms, so 5 % of a core is about 1.07 ms per iteration.
void BM_MixerCallback(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    Qiluan::Engine::AudioMixer mixer(48000);
    const auto clip = Qiluan::Engine::ShareClip(TangAudioEngine::SynthesizeTwilightDrone(6.0));
    std::vector<Qiluan::Engine::AudioSource> sources;
    for (int i = 0; i < voices; ++i) {
        sources.push_back(mixer.CreateSource());
        sources.back().SetClip(clip);
        sources.back().SetLoop(true);
        sources.back().SetVolume(0.05f);
        sources.back().Play();
    }
    std::vector<float> out(2 * 1024);
    int frame = 0;
    for (auto _ : state) {
        // A per-frame fade on every source, as the music decks see during a cross-fade.
        sources[static_cast<size_t>(frame % voices)].SetVolume(0.04f + 0.01f * static_cast<float>(frame % 2));
        ++frame;
        mixer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(mixer.ActiveVoices());
}
BENCHMARK(BM_MixerCallback)->Arg(1)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

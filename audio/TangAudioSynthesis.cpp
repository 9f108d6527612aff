// Synthesis functions of TangAudioEngine: each dry voice through the shared reverb, and the
// clip sets the playback side builds from them.
#include "audio/TangAudioEngine.h"

#include "audio/TangSynthesisVoices.h"
#include "engine/Background.h"

#include <algorithm>
#include <future>

namespace Qiluan::Audio {

using Engine::AudioClip;

// Turns pitches and durations into finished stereo clips. A dry mono buffer is rendered by a voice
// function, then CreateStereoReverbClip adds the reverb and fills in the clip header, and the two
// Build functions wrap the results with ShareClip. BuildFixedClips uses constant pitches, while
// BuildModeKeyedClips takes its pitches from one row of ChapterScalesHz, chosen by an index such
// as ModeForChapter returns.
AudioClip TangAudioEngine::CreateStereoReverbClip(std::string name, std::span<const float> mono, double wet) {
    AudioClip clip;
    clip.Name = std::move(name);
    // Counts frames, not floats: 6 s of mono is 264600 frames, while Samples holds 529200
    // interleaved values. The reverb adds no tail, so echoes stop at the last dry frame.
    clip.FrameCount = static_cast<int32_t>(mono.size());
    clip.Channels = 2;
    clip.SampleRate = SampleRate;
    clip.Streamed = false;
    // Wet also lowers the dry level by 0.35 * wet, so 0.52 leaves a dry gain of 0.818.
    clip.Samples = Voices::StereoReverb(mono, wet);
    return clip;
}

// Returns the dry mono string without reverb. Equal arguments give equal samples, and a pitch
// below 60 Hz or not finite sounds at 60 Hz, a period of 735 samples.
std::vector<float> TangAudioEngine::SynthesizeKarplusString(double freq, double duration, double brightness,
                                                            int32_t seed) {
    return Voices::KarplusString(freq, duration, brightness, seed);
}

AudioClip TangAudioEngine::SynthesizeMarbleStepWithJadeHarmonic(double freq, double duration) {
    return CreateStereoReverbClip("MarbleStep", Voices::MarbleStep(freq, duration), 0.22);
}

AudioClip TangAudioEngine::SynthesizeArmillaryTurn(double freq, double duration) {
    return CreateStereoReverbClip("ArmillaryTurn", Voices::ArmillaryTurn(freq, duration), 0.34);
}

AudioClip TangAudioEngine::SynthesizeMortiseBlocked(double freq, double duration) {
    return CreateStereoReverbClip("MortiseBlocked", Voices::MortiseBlocked(freq, duration), 0.14);
}

AudioClip TangAudioEngine::SynthesizeKarplusGuzhengArpeggio(std::span<const double> notes, double strideSec,
                                                            double duration) {
    return CreateStereoReverbClip("GuzhengBloom", Voices::GuzhengArpeggio(notes, strideSec, duration), 0.45);
}

AudioClip TangAudioEngine::SynthesizeDualBronzeBell(double f1, double f2, double duration) {
    return CreateStereoReverbClip("YinYangBell", Voices::DualBronzeBell(f1, f2, duration), 0.42);
}

AudioClip TangAudioEngine::SynthesizeCelestialPortalSweep(double duration) {
    return CreateStereoReverbClip("PortalWarp", Voices::CelestialPortalSweep(duration), 0.48);
}

// Takes no duration because the voice has a fixed length of 141120 frames.
AudioClip TangAudioEngine::SynthesizeGrandVictoryCascade(std::span<const double, 8> scale) {
    return CreateStereoReverbClip("VictoryCascade", Voices::GrandVictoryCascade(scale), 0.52);
}

AudioClip TangAudioEngine::SynthesizeJadeBeadTap(double freq, double duration) {
    return CreateStereoReverbClip("UiJadeTap", Voices::JadeBeadTap(freq, duration), 0.16);
}

AudioClip TangAudioEngine::SynthesizeSilkChime(double f1, double f2, double duration) {
    return CreateStereoReverbClip("UiSilkChime", Voices::SilkChime(f1, f2, duration), 0.25);
}

AudioClip TangAudioEngine::SynthesizeTwilightDrone(double duration) {
    return CreateStereoReverbClip("TwilightDrone", Voices::TwilightDrone(duration), 0.30);
}

namespace {

// Start-up waited tens of milliseconds for these clips one after another. Each is synthesised on a thread of
// its own: the voices are pure functions of their arguments (their noise is seeded per call), so the clips
// are bit-identical to a serial build, and the wait is only as long as the longest clip.
// Where no thread can be had (the browser build has none) a clip is synthesised when it is collected.
template <typename Synthesize>
std::future<Engine::AudioClipHandle> InBackground(Synthesize synthesize) {
    return Engine::RunInBackground([synthesize] { return Engine::ShareClip(synthesize()); });
}

} // namespace

TangFixedClipSet TangAudioEngine::BuildFixedClips() {
    // The longest first, so it starts first.
    auto ambient = InBackground([] { return SynthesizeTwilightDrone(6.0); });
    auto portal = InBackground([] { return SynthesizeCelestialPortalSweep(0.78); });
    auto blocked = InBackground([] { return SynthesizeMortiseBlocked(108.0, 0.19); });
    auto click = InBackground([] { return SynthesizeJadeBeadTap(1174.66, 0.11); });
    auto drawer = InBackground([] { return SynthesizeSilkChime(880.0, 1318.51, 0.24); });
    TangFixedClipSet set;
    set.BlockedClip = blocked.get();
    set.PortalClip = portal.get();
    set.UiClickClip = click.get();
    set.UiDrawerClip = drawer.get();
    set.FallbackAmbientClip = ambient.get();
    return set;
}

TangStartupClips TangAudioEngine::BuildStartupClips() {
    return {BuildFixedClips(), BuildModeKeyedClips(0)};
}

// Chapters 0 and 1 share mode 0, chapter 2 gives 1, and high chapters stay on the last mode.
int TangAudioEngine::ModeForChapter(int chapterIndex) {
    return chapterIndex <= 0 ? 0 : std::min(chapterIndex - 1, ModeCount - 1);
}

TangModeKeyedClipSet TangAudioEngine::BuildModeKeyedClips(int modeIndex) {
    const std::array<double, 8> s = ChapterScalesHz[std::clamp(modeIndex, 0, ModeCount - 1)];
    auto victory = InBackground([s] { return SynthesizeGrandVictoryCascade(s); });
    auto altar = InBackground([s] {
        const std::array<double, 5> notes{s[0], s[1], s[3], s[4], s[5]};
        return SynthesizeKarplusGuzhengArpeggio(notes, 0.068, 1.55);
    });
    auto optical = InBackground([s] {
        const std::array<double, 4> notes{s[0], s[2], s[3], s[5]};
        return SynthesizeKarplusGuzhengArpeggio(notes, 0.055, 1.25);
    });
    auto toggle = InBackground([s] { return SynthesizeDualBronzeBell(s[0] * 0.5, s[3] * 0.5, 0.95); });
    TangModeKeyedClipSet set;
    std::array<std::future<Engine::AudioClipHandle>, std::tuple_size_v<decltype(set.WheelClips)>> wheels;
    for (size_t i = 0; i < wheels.size(); ++i) {
        // One octave below the scale: the wheel is a heavy bronze ring.
        wheels[i] = InBackground([f = s[i] * 0.5] { return SynthesizeArmillaryTurn(f, 0.72); });
    }
    std::array<std::future<Engine::AudioClipHandle>, std::tuple_size_v<decltype(set.StepClips)>> steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i] = InBackground([f = s[i]] { return SynthesizeMarbleStepWithJadeHarmonic(f, 0.17); });
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        set.StepClips[i] = steps[i].get();
    }
    for (size_t i = 0; i < wheels.size(); ++i) {
        set.WheelClips[i] = wheels[i].get();
    }
    set.OpticalClip = optical.get();
    set.ToggleSealClip = toggle.get();
    set.AltarSealClip = altar.get();
    set.VictoryClip = victory.get();
    return set;
}

} // namespace Qiluan::Audio

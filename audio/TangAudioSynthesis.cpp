// Synthesis functions of TangAudioEngine: each dry voice through the shared reverb, and the
// clip sets the playback side builds from them.
#include "audio/TangAudioEngine.h"

#include "audio/TangSynthesisVoices.h"

#include <algorithm>

namespace Qiluan::Audio {

using Engine::AudioClip;

AudioClip TangAudioEngine::CreateStereoReverbClip(std::string name, std::span<const float> mono, double wet) {
    AudioClip clip;
    clip.Name = std::move(name);
    clip.FrameCount = static_cast<int32_t>(mono.size());
    clip.Channels = 2;
    clip.SampleRate = SampleRate;
    clip.Streamed = false;
    clip.Samples = Voices::StereoReverb(mono, wet);
    return clip;
}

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

TangFixedClipSet TangAudioEngine::BuildFixedClips() {
    TangFixedClipSet set;
    set.BlockedClip = Engine::ShareClip(SynthesizeMortiseBlocked(108.0, 0.19));
    set.PortalClip = Engine::ShareClip(SynthesizeCelestialPortalSweep(0.78));
    set.UiClickClip = Engine::ShareClip(SynthesizeJadeBeadTap(1174.66, 0.11));
    set.UiDrawerClip = Engine::ShareClip(SynthesizeSilkChime(880.0, 1318.51, 0.24));
    set.FallbackAmbientClip = Engine::ShareClip(SynthesizeTwilightDrone(6.0));
    return set;
}

TangStartupClips TangAudioEngine::BuildStartupClips() {
    return {BuildFixedClips(), BuildModeKeyedClips(0)};
}

int TangAudioEngine::ModeForChapter(int chapterIndex) {
    return chapterIndex <= 0 ? 0 : std::min(chapterIndex - 1, ModeCount - 1);
}

TangModeKeyedClipSet TangAudioEngine::BuildModeKeyedClips(int modeIndex) {
    const std::array<double, 8>& s = ChapterScalesHz[std::clamp(modeIndex, 0, ModeCount - 1)];
    TangModeKeyedClipSet set;
    for (size_t i = 0; i < set.StepClips.size(); ++i) {
        set.StepClips[i] = Engine::ShareClip(SynthesizeMarbleStepWithJadeHarmonic(s[i], 0.17));
    }
    for (size_t i = 0; i < set.WheelClips.size(); ++i) {
        // One octave below the scale: the wheel is a heavy bronze ring.
        set.WheelClips[i] = Engine::ShareClip(SynthesizeArmillaryTurn(s[i] * 0.5, 0.72));
    }
    const std::array<double, 4> optical{s[0], s[2], s[3], s[5]};
    set.OpticalClip = Engine::ShareClip(SynthesizeKarplusGuzhengArpeggio(optical, 0.055, 1.25));
    set.ToggleSealClip = Engine::ShareClip(SynthesizeDualBronzeBell(s[0] * 0.5, s[3] * 0.5, 0.95));
    const std::array<double, 5> altar{s[0], s[1], s[3], s[4], s[5]};
    set.AltarSealClip = Engine::ShareClip(SynthesizeKarplusGuzhengArpeggio(altar, 0.068, 1.55));
    set.VictoryClip = Engine::ShareClip(SynthesizeGrandVictoryCascade(s));
    return set;
}

} // namespace Qiluan::Audio

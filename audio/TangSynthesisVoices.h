// The dry (mono, pre-reverb) voices behind every synthesized effect, and the shared stereo
// reverb. TangAudioEngine's synthesis functions are these voices passed through the reverb.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Qiluan::Audio::Voices {

inline constexpr int SampleRate = 44100;

// duration * 44100 truncated, never negative.
int SampleCount(double durationSeconds);

std::vector<float> MarbleStep(double freq, double duration);
std::vector<float> ArmillaryTurn(double freq, double duration);
std::vector<float> MortiseBlocked(double freq, double duration);
std::vector<float> KarplusString(double freq, double duration, double brightness, int32_t seed);
std::vector<float> GuzhengArpeggio(std::span<const double> notes, double strideSec, double duration);
std::vector<float> DualBronzeBell(double f1, double f2, double duration);
std::vector<float> CelestialPortalSweep(double duration);
std::vector<float> JadeBeadTap(double freq, double duration);
std::vector<float> SilkChime(double f1, double f2, double duration);
std::vector<float> TwilightDrone(double duration);

// The victory clip is the sum of three layers, each VictoryFrames long.
inline constexpr int VictoryFrames = 141120;    // 3.2 s
inline constexpr int VictoryChordStart = 41895; // the final chord ends exactly on the last sample
std::vector<float> VictoryPad(double root);
std::vector<float> VictoryCascadeStrings(std::span<const double, 8> scale);
std::vector<float> VictoryFinalChord(std::span<const double, 8> scale);
std::vector<float> GrandVictoryCascade(std::span<const double, 8> scale);

// Two four-tap feedback delay lines (one per ear) mixed with the dry signal, then scaled down
// to a 0.92 peak if louder. Returns interleaved stereo of the same frame count as mono.
std::vector<float> StereoReverb(std::span<const float> mono, double wet);

} // namespace Qiluan::Audio::Voices

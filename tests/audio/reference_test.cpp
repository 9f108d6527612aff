// Straightforward, sample-by-sample evaluations of the voices that carry noise or plucked
// strings, the reverb over a long clip, and the arguments each clip set is built from. The
// production code steps oscillators, keeps a short reverb history and splits the string loop
// into passes; these slow loops say the same thing the plain way, so any shortcut that drifts
// from the intended sound shows up here.
#include "audio/TangAudioEngine.h"
#include "audio/TangRandom.h"
#include "audio/TangSynthesisVoices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

using Qiluan::Audio::TangAudioEngine;
using Qiluan::Audio::TangRandom;
using Qiluan::Engine::AudioClip;
using Qiluan::Engine::AudioClipHandle;
namespace Voices = Qiluan::Audio::Voices;

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;

// The product is truncated, not rounded, so 0.055 s gives 2425 frames from 2425.5. ExpectClose
// later demands exactly this length from the voice under test.
int Frames(double duration) {
    return static_cast<int>(duration * 44100.0);
}
// Linear fade-in that reaches 1 at x = 1/k seconds; k = 220 takes about 200 samples. Nothing
// bounds it from below, so x must not be negative.
double Ramp(double k, double x) {
    return std::min(1.0, k * x);
}
double Clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// One period of samples goes round in slot: each pass reads a value out and replaces it with a
// damped average of itself and its neighbour. The period is floored at the pitch of 60 Hz (735
// samples) and at 8 slots, and nearbyint takes halves to the even side, so 504 Hz gives 87.5 and
// then 88. The loss uses the unfloored frequency.
std::vector<double> PlainKarplus(double freq, double duration, double brightness, int seed) {
    const int n = Frames(duration);
    const int period = std::max(8, static_cast<int>(std::nearbyint(44100.0 / std::max(freq, 60.0))));
    std::vector<double> slot(static_cast<size_t>(period));
    TangRandom noise(seed);
    double s = 0.0;
    for (int k = 0; k < period; ++k) {
        // Exactly one draw fills each slot, in slot order, so a seed gives the same string only if
        // the draws are neither skipped nor reordered. A higher brightness lets more of the raw
        // noise through the smoothing.
        s = (1.0 - brightness) * s + brightness * (2.0 * noise.NextUnit() - 1.0);
        slot[k] = 0.35 * std::sin(TwoPi * k / period) + 0.65 * s;
    }
    const double loss = std::clamp(0.9965 - freq / 380000.0, 0.99, 0.9978);
    std::vector<double> out(static_cast<size_t>(n));
    int j = 0;
    for (int i = 0; i < n; ++i) {
        // The 40-sample fade shapes only the output; the loop itself keeps its full level. The
        // first sample is therefore exactly zero.
        out[i] = std::min(1.0, i / 40.0) * slot[j];
        const int next = (j + 1) % period;
        // At the last slot, next is 0, which this pass has already rewritten. That new value is
        // the one output a step later, so away from the fade out[i + period] is loss times the
        // mean of out[i] and out[i + 1] across the wrap as well.
        slot[j] = loss * 0.5 * (slot[j] + slot[next]);
        j = next;
    }
    return out;
}

// Mixes into what is already there and drops whatever runs past the end of out. A start beyond the
// end adds nothing; start must not be negative, because it is converted to an unsigned index.
void AddString(std::vector<double>& out, const std::vector<double>& string, int start, double gain) {
    for (size_t k = 0; k < string.size() && start + k < out.size(); ++k) {
        out[start + k] += gain * string[k];
    }
}

// Note i starts at i * stride and rings to the end of the clip, but is synthesized for at least
// 0.25 s. With stride 0.055 and duration 1.25, note 3 starts at sample 7276 and lasts 1.085 s.
// Seeds step by 31, so equal pitches still get different noise.
std::vector<double> PlainArpeggio(const std::vector<double>& notes, double stride, double duration) {
    std::vector<double> out(static_cast<size_t>(Frames(duration)), 0.0);
    const int m = static_cast<int>(notes.size());
    for (int i = 0; i < m; ++i) {
        const std::vector<double> string =
            PlainKarplus(notes[i], std::max(0.25, duration - i * stride), 0.52, 31 * i + 101);
        // Four notes get gains 0.32, 0.36, 0.40 and 0.44. The max keeps a single note from
        // dividing by zero and leaves it at 0.32.
        const double gain = 0.32 + 0.12 * Clamp01(static_cast<double>(i) / std::max(1, m - 1));
        AddString(out, string, static_cast<int>(i * stride * 44100.0), gain);
    }
    return out;
}

// Three layers share a fixed buffer of 3.2 s: a pad two octaves below the first note, eight
// strings entering one by one, and a four-string chord.
std::vector<double> PlainVictory(const std::array<double, 8>& scale) {
    std::vector<double> out(141120, 0.0);
    const double w = TwoPi * scale[0] * 0.25;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n / 44100.0;
        out[n] = 0.48 * std::exp(-1.15 * t) * Ramp(35, t) *
                 (0.1 * std::exp(-3.2 * t) * std::sin(3.11 * w * t) + 0.42 * std::sin(w * t) +
                  0.24 * std::sin(1.5 * w * t) + 0.18 * std::exp(-1.8 * t) * std::sin(2.02 * w * t));
    }
    for (int i = 0; i < 8; ++i) {
        // String starts run from 0.08 s to 0.675 s, and each length is the time left until 3.2 s,
        // so the strings all ring to the end of the clip.
        const double start = 0.08 + 0.085 * i;
        AddString(out, PlainKarplus(scale[i], 3.2 - start, 0.56, 19 * i + 200),
                  static_cast<int>(start * 44100.0), 0.24 + 0.16 * Clamp01(i / 7.0));
    }
    const std::array<int, 4> chord{0, 2, 4, 5};
    for (int k = 0; k < 4; ++k) {
        const std::vector<double> string = PlainKarplus(scale[chord[k]], 2.25, 0.42, 13 * k + 400);
        // 41895 + 99225 = 141120, so a chord string of 2.25 s started at 0.95 s ends on the last
        // sample with nothing cut off.
        EXPECT_EQ(string.size(), 99225u);
        AddString(out, string, 41895, 0.26);
    }
    return out;
}

std::vector<double> PlainMarbleStep(double freq, double duration) {
    std::vector<double> out(static_cast<size_t>(Frames(duration)));
    // The seed is derived from the pitch, so a given note repeats the same noise each time it is
    // built.
    TangRandom noise(static_cast<int64_t>(freq * 100.0));
    const double w = TwoPi * freq;
    double s = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n / 44100.0;
        s = 0.72 * s + 0.28 * (2.0 * noise.NextUnit() - 1.0);
        out[n] = 0.62 * std::exp(-24 * t) * Ramp(280, t) *
                     (0.52 * std::sin(w * t) + 0.2 * std::exp(-36 * t) * std::sin(2 * w * t)) +
                 0.38 * std::exp(-145 * t) * s;
    }
    return out;
}

std::vector<double> PlainArmillaryTurn(double freq, double duration) {
    std::vector<double> out(static_cast<size_t>(Frames(duration)));
    TangRandom noise(static_cast<int64_t>(freq * 37.0));
    const double w = TwoPi * freq;
    double s = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n / 44100.0;
        s = 0.85 * s + 0.15 * (2.0 * noise.NextUnit() - 1.0);
        out[n] = 0.78 * std::exp(-4.4 * t) * Ramp(220, t) *
                     (0.48 * std::sin(w * t) + 0.28 * std::exp(-3.5 * t) * std::sin(2 * w * t) +
                      0.14 * std::exp(-8.5 * t) * std::sin(2.99 * w * t) +
                      0.08 * std::exp(-14 * t) * std::sin(4 * w * t)) +
                 0.42 * std::exp(-68 * t) * (0.45 * std::sin(TwoPi * 165 * t) + 0.45 * s);
    }
    return out;
}

// The pitch glides along a smoothstep from 392 Hz to 1174.66 Hz, passing 783.33 Hz halfway, under
// a half-sine swell. Because the frequency changes, the phase is summed sample by sample and not
// computed as frequency times time.
std::vector<double> PlainPortalSweep(double duration) {
    const int count = Frames(duration);
    std::vector<double> out(static_cast<size_t>(count));
    TangRandom noise(77);
    double s = 0.0;
    double phase = 0.0;
    for (int n = 0; n < count; ++n) {
        const double p = static_cast<double>(n) / count;
        const double c = Clamp01(p);
        // The phase must keep growing: wrapping it at two pi would shift the 1.5 * phase partial
        // by three pi and flip its sign.
        phase += TwoPi * (392 + 782.66 * c * c * (3 - 2 * c)) / 44100.0;
        s = 0.92 * s + 0.08 * (2.0 * noise.NextUnit() - 1.0);
        out[n] =
            std::sin(Pi * p) *
            (0.62 * (0.55 * std::sin(phase) + 0.25 * std::sin(1.5 * phase) + 0.14 * std::sin(2 * phase)) +
             0.24 * s);
    }
    return out;
}

// The whole clip kept in memory, every tap evaluated directly.
std::vector<double> PlainReverb(const std::vector<float>& x, double wet) {
    const std::array<int, 4> dl{1361, 2113, 3329, 4787};
    const std::array<int, 4> dr{1483, 2267, 3557, 5021};
    const std::array<double, 4> g{0.42, 0.33, 0.24, 0.16};
    const size_t n = x.size();
    std::vector<double> wl(n, 0.0), wr(n, 0.0), out(2 * n);
    // The small starting value keeps peak above zero for a silent clip.
    double peak = 0.0001;
    for (size_t i = 0; i < n; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (i >= static_cast<size_t>(dl[j])) {
                // Each tap feeds back 0.32 of its own channel's earlier echo sum. The shortest
                // delay is 1361 samples, so the value read is already final, whatever the order of
                // the taps.
                wl[i] += g[j] * (x[i - dl[j]] + 0.32 * wl[i - dl[j]]);
            }
            if (i >= static_cast<size_t>(dr[j])) {
                wr[i] += g[j] * (x[i - dr[j]] + 0.32 * wr[i - dr[j]]);
            }
        }
        const double dry = x[i] * (1 - 0.35 * wet);
        out[2 * i] = dry + wet * wl[i];
        out[2 * i + 1] = dry + wet * wr[i];
        peak = std::max({peak, std::fabs(out[2 * i]), std::fabs(out[2 * i + 1])});
    }
    // The clip is only ever turned down. One factor serves both channels, which keeps their
    // balance.
    if (peak > 0.92) {
        for (double& v : out) {
            v *= 0.92 / peak;
        }
    }
    return out;
}

// Reports the single worst deviation and its position instead of one failure per sample. The size
// check comes first because the loop indexes both vectors; when it fails, only this helper returns
// and the caller goes on to its next case.
void ExpectClose(const std::vector<float>& actual, const std::vector<double>& expected, double tolerance,
                 const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    double worst = 0.0;
    size_t at = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const double d = std::fabs(actual[i] - expected[i]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LE(worst, tolerance) << what << ": worst at sample " << at;
}

struct PlainCase {
    const char* Name;
    std::function<std::vector<float>()> Voice;
    std::function<std::vector<double>()> Plain;
};

std::vector<PlainCase> PlainCases() {
    const auto& s0 = TangAudioEngine::ChapterScalesHz[0];
    const auto& s2 = TangAudioEngine::ChapterScalesHz[2];
    // The lambdas below run after this function has returned, so they hold their own copy of this
    // local vector. Capturing s0 by reference works because it refers to the engine's static
    // table.
    const std::vector<double> optical{s2[0], s2[2], s2[3], s2[5]};
    return {
        {"Karplus 1318.51 Hz", [] { return Voices::KarplusString(1318.51, 1.2, 0.56, 207); },
         [] {
             return PlainKarplus(1318.51, 1.2, 0.56, 207);
         }},
        {"Karplus 164.8 Hz", [] { return Voices::KarplusString(164.8, 0.9, 0.42, 400); },
         [] {
             return PlainKarplus(164.8, 0.9, 0.42, 400);
         }},
        {"Karplus 504 Hz (period 87.5 to even)", [] { return Voices::KarplusString(504, 0.3, 0.52, 101); },
         [] {
             return PlainKarplus(504, 0.3, 0.52, 101);
         }},
        {"MarbleStep", [] { return Voices::MarbleStep(587.33, 0.17); },
         [] {
             return PlainMarbleStep(587.33, 0.17);
         }},
        {"ArmillaryTurn", [] { return Voices::ArmillaryTurn(329.63 * 0.5, 0.72); },
         [] {
             return PlainArmillaryTurn(329.63 * 0.5, 0.72);
         }},
        {"PortalSweep", [] { return Voices::CelestialPortalSweep(0.78); },
         [] {
             return PlainPortalSweep(0.78);
         }},
        {"GuzhengArpeggio", [optical] { return Voices::GuzhengArpeggio(optical, 0.055, 1.25); },
         [optical] {
             return PlainArpeggio(optical, 0.055, 1.25);
         }},
        {"GrandVictoryCascade", [&s0] { return Voices::GrandVictoryCascade(s0); },
         [&s0] {
             return PlainVictory(s0);
         }},
    };
}

TEST(PlainEvaluation, NoisyAndPluckedVoicesMatchSampleBySample) {
    // The voices return float and the references double, so they are compared within 2e-6 rather
    // than for equality.
    for (const PlainCase& c : PlainCases()) {
        ExpectClose(c.Voice(), c.Plain(), 2e-6, c.Name);
    }
}

TEST(PlainEvaluation, ReverbMatchesOverAClipLongerThanItsHistory) {
    // Noise bursts far past the longest delay, loud enough to be scaled down at the end.
    std::vector<float> x(30000);
    TangRandom noise(5);
    for (size_t i = 0; i < x.size(); ++i) {
        // Noise and silence alternate every 4000 samples. The last burst ends at 28000, so the
        // final 2000 samples carry echoes alone.
        x[i] = static_cast<float>((i / 4000) % 2 == 0 ? 0.9 * noise.NextSigned() : 0.0);
    }
    const AudioClip clip = TangAudioEngine::CreateStereoReverbClip("long", x, 0.48);
    const std::vector<double> plain = PlainReverb(x, 0.48);
    ExpectClose(clip.Samples, plain, 1e-6, "reverb");
}

// Every clip of both sets equals a fresh synthesis from the notes and lengths it is meant to use.
TEST(ClipSets, EachClipIsBuiltFromItsNotesAndLength) {
    // Samples are compared exactly, which works because synthesis is deterministic. The null check
    // returns from the lambda before the handle is dereferenced.
    const auto same = [](const AudioClipHandle& built, const AudioClip& fresh, const char* what) {
        ASSERT_TRUE(built) << what;
        EXPECT_EQ(built->Name, fresh.Name) << what;
        EXPECT_TRUE(built->Samples == fresh.Samples) << what;
    };
    using E = TangAudioEngine;
    const auto fixed = E::BuildFixedClips();
    same(fixed.BlockedClip, E::SynthesizeMortiseBlocked(108, 0.19), "blocked");
    same(fixed.PortalClip, E::SynthesizeCelestialPortalSweep(0.78), "portal");
    same(fixed.UiClickClip, E::SynthesizeJadeBeadTap(1174.66, 0.11), "ui click");
    same(fixed.UiDrawerClip, E::SynthesizeSilkChime(880, 1318.51, 0.24), "ui drawer");
    same(fixed.FallbackAmbientClip, E::SynthesizeTwilightDrone(6), "drone");

    for (int mode : {2, 4, 7}) { // 7 is clamped to the last scale
        const auto& s = E::ChapterScalesHz[std::min(mode, 4)];
        const auto set = E::BuildModeKeyedClips(mode);
        // Steps use the first five notes of the scale as they are; the wheels below use the first
        // six, an octave lower.
        for (int i = 0; i < 5; ++i) {
            same(set.StepClips[i], E::SynthesizeMarbleStepWithJadeHarmonic(s[i], 0.17), "step");
        }
        for (int i = 0; i < 6; ++i) {
            same(set.WheelClips[i], E::SynthesizeArmillaryTurn(s[i] * 0.5, 0.72), "wheel");
        }
        // The note choice and its order both matter, since an arpeggio's position in the list sets
        // each string's start, seed and gain.
        const std::vector<double> optical{s[0], s[2], s[3], s[5]};
        same(set.OpticalClip, E::SynthesizeKarplusGuzhengArpeggio(optical, 0.055, 1.25), "optical");
        same(set.ToggleSealClip, E::SynthesizeDualBronzeBell(s[0] * 0.5, s[3] * 0.5, 0.95), "toggle seal");
        const std::vector<double> altar{s[0], s[1], s[3], s[4], s[5]};
        same(set.AltarSealClip, E::SynthesizeKarplusGuzhengArpeggio(altar, 0.068, 1.55), "altar seal");
        same(set.VictoryClip, E::SynthesizeGrandVictoryCascade(s), "victory");
    }
}

} // namespace

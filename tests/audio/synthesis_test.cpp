/*
 * Checks the engine's synthesized clips against numbers worked out by hand: reverb taps and
 * ceiling, string period and loss, note placement, closed-form waveforms, clip lengths and
 * behaviour on broken arguments. Mono voices are mostly tested directly through Voices, while the
 * TangAudioEngine functions are tested for the finished stereo clip with its name and format.
 * Tables of cases hold functions that build a voice or clip on demand, and the tests loop over
 * them. The tests share no mutable state, so their order does not matter. Most expected values
 * assume 44100 samples per second and change with any constant in the synthesis.
 */
#include "audio/TangAudioEngine.h"
#include "audio/TangSynthesisVoices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

namespace {

using Qiluan::Audio::TangAudioEngine;
using Qiluan::Engine::AudioClip;
namespace Voices = Qiluan::Audio::Voices;

constexpr double TwoPi = 2.0 * std::numbers::pi;

// Looks at the magnitude across both interleaved channels and gives 0 for an empty clip.
float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float v : samples) {
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

const std::array<double, 8>& Scale(int mode) {
    return TangAudioEngine::ChapterScalesHz[mode];
}

// ---------------------------------------------------------------- reverb

TEST(StereoReverb, QuietClipIsNotAmplifiedLoudOneIsScaledToExactly092) {
    std::vector<float> quiet(6000, 0.0f);
    // With a single non-zero sample, frame 0 holds only the dry part: 0.5 * 0.895 = 0.4475. The
    // echoes start later, and the peak stays far below the ceiling.
    quiet[0] = 0.5f;
    const AudioClip soft = TangAudioEngine::CreateStereoReverbClip("soft", quiet, 0.3);
    EXPECT_FLOAT_EQ(soft.Samples[0], 0.5f * (1.0f - 0.35f * 0.3f)) << "dry level untouched";

    std::vector<float> loud(6000);
    for (size_t i = 0; i < loud.size(); ++i) {
        // At wet 0.5 the dry part alone peaks near 0.825, so it is the added echoes that push this
        // clip over 0.92 and trigger the scaling.
        loud[i] = static_cast<float>(std::sin(i * 0.01));
    }
    const AudioClip scaled = TangAudioEngine::CreateStereoReverbClip("loud", loud, 0.5);
    EXPECT_EQ(Peak(scaled.Samples), 0.92f);

    // Just under the ceiling stays as it is.
    std::vector<float> edge(100, 0.0f);
    // Dividing by the dry factor 0.965 makes the output land on 0.91. The clip has 100 samples,
    // fewer than the shortest delay, so no echo can raise it.
    edge[10] = 0.91f / (1.0f - 0.35f * 0.1f);
    const AudioClip near = TangAudioEngine::CreateStereoReverbClip("edge", edge, 0.1);
    EXPECT_NEAR(Peak(near.Samples), 0.91f, 1e-6f);
}

TEST(StereoReverb, ImpulseMeetsEachTapWithFeedbackAndNoTail) {
    std::vector<float> impulse(12000, 0.0f);
    // Kept small so the peak stays under the ceiling and the taps can be read at their true level.
    impulse[0] = 0.1f;
    const double wet = 0.4;
    const AudioClip clip = TangAudioEngine::CreateStereoReverbClip("imp", impulse, wet);
    EXPECT_EQ(clip.Name, "imp");
    EXPECT_EQ(clip.Channels, 2);
    EXPECT_EQ(clip.SampleRate, 44100);
    // The output is as long as the input: echoes that would fall after frame 12000 are cut, not
    // appended.
    EXPECT_EQ(clip.FrameCount, 12000);
    ASSERT_EQ(clip.Samples.size(), 24000u);
    const auto left = [&](int i) {
        return clip.Samples[2 * i];
    };
    const auto right = [&](int i) {
        return clip.Samples[2 * i + 1];
    };

    const std::array<int, 4> dl{1361, 2113, 3329, 4787};
    const std::array<int, 4> dr{1483, 2267, 3557, 5021};
    const std::array<double, 4> g{0.42, 0.33, 0.24, 0.16};
    for (int j = 0; j < 4; ++j) {
        // The first left tap should read 0.4 * 0.42 * 0.1 = 0.0168. This holds because no sum of
        // several delays in a channel falls on one of its single delays; a changed delay has to
        // keep that, or a repeated echo would add to the value.
        EXPECT_NEAR(left(dl[j]), wet * g[j] * 0.1, 1e-7) << "left tap " << j;
        EXPECT_NEAR(right(dr[j]), wet * g[j] * 0.1, 1e-7) << "right tap " << j;
        EXPECT_EQ(left(dl[j] - 1), 0.0f);
    }
    // The first echo comes back through the first tap with the 0.32 feedback.
    EXPECT_NEAR(left(2 * 1361), wet * 0.42 * 0.32 * 0.42 * 0.1, 1e-8);
    // The left channel has its first echo here, while the right one is still silent until 1483.
    EXPECT_NE(left(1361), right(1361)) << "the ears differ";
}

// ---------------------------------------------------------------- Karplus-Strong

struct KarplusCase {
    double Freq;
    int Period;
    // The expected factor after clamping, worked out from the frequency as given, even where the
    // period is floored at 60 Hz.
    double Loss;
};

class KarplusStringCase : public ::testing::TestWithParam<KarplusCase> {};

// After the 40-sample fade, each output is the loss times the mean of the two samples one
// period earlier: this pins both the period and the loss factor.
TEST_P(KarplusStringCase, PeriodAndLossFollowTheClamps) {
    const KarplusCase c = GetParam();
    const std::vector<float> out = TangAudioEngine::SynthesizeKarplusString(c.Freq, 0.2, 0.5, 7);
    ASSERT_EQ(out.size(), 8820u);
    const int p = c.Period;
    int checked = 0;
    // Starting at 40 skips the fade, so both samples in the mean have full weight. The upper limit
    // keeps n + p inside the first 2000 samples.
    for (int n = 40; n + p + 1 < 2000; ++n) {
        const double mean = 0.5 * (static_cast<double>(out[n]) + out[n + 1]);
        // Dividing by a mean near zero would magnify float rounding beyond the 2e-5 tolerance, so
        // such points are skipped.
        if (std::fabs(mean) > 0.05) {
            EXPECT_NEAR(out[n + p] / mean, c.Loss, 2e-5) << "n=" << n;
            ++checked;
        }
    }
    // Without this the test would pass if each point had been skipped as too quiet.
    EXPECT_GT(checked, 10);
}

// The clamps in numbers: 3000 Hz gives a loss of 0.9886, raised to 0.99; -1000 Hz gives 0.9991,
// lowered to 0.9978; 9800 Hz gives a period of 4.5, raised to 8. The rows at 0, 30 and 60 Hz share
// the period 735 but not the loss.
INSTANTIATE_TEST_SUITE_P(
    Clamps, KarplusStringCase,
    ::testing::Values(KarplusCase{30.0, 735, 0.9965 - 30.0 / 380000.0}, // period as at 60 Hz
                      KarplusCase{60.0, 735, 0.9965 - 60.0 / 380000.0}, KarplusCase{0.0, 735, 0.9965},
                      KarplusCase{3000.0, 15, 0.99},                      // loss clamped low
                      KarplusCase{-1000.0, 735, 0.9978},                  // loss clamped high
                      KarplusCase{392.0, 112, 0.9965 - 392.0 / 380000.0}, // 112.5 rounds to even
                      KarplusCase{504.0, 88, 0.9965 - 504.0 / 380000.0},  // 87.5 rounds to even
                      KarplusCase{9800.0, 8, 0.99}));                     // at least 8 slots

TEST(KarplusString, ThirtyHertzStartsLikeSixtyAndSeedsMatter) {
    const std::vector<float> low = TangAudioEngine::SynthesizeKarplusString(30.0, 0.1, 0.52, 101);
    const std::vector<float> ref = TangAudioEngine::SynthesizeKarplusString(60.0, 0.1, 0.52, 101);
    // The first 735 outputs are the initial excitation, read before any damped value comes round.
    // The two losses differ slightly, so only this first period can be equal.
    EXPECT_TRUE(std::equal(low.begin(), low.begin() + 735, ref.begin())) << "same excitation, same period";
    EXPECT_EQ(low[0], 0.0f) << "fade-in starts from silence";
    const std::vector<float> other = TangAudioEngine::SynthesizeKarplusString(60.0, 0.1, 0.52, 102);
    EXPECT_NE(other, ref);
}

// ---------------------------------------------------------------- arpeggio

TEST(GuzhengArpeggio, LateNotesAddNothingAndStringsAreLaidAtTheirStride) {
    // Rebuilds the clip from single strings, with only the two notes that start before its end,
    // and compares the results after the same reverb.
    const std::vector<double> notes{523.25, 659.25, 783.99, 1046.5};
    const double stride = 0.3;
    const double duration = 0.5; // notes 2 and 3 would start at 0.6 s and 0.9 s
    const AudioClip clip = TangAudioEngine::SynthesizeKarplusGuzhengArpeggio(notes, stride, duration);
    EXPECT_EQ(clip.Name, "GuzhengBloom");
    ASSERT_EQ(clip.FrameCount, 22050);

    // Expected: note 0 for the whole clip, note 1 (at least 0.25 s long) from 0.3 s, cut at the end.
    std::vector<float> mono(22050, 0.0f);
    const std::vector<float> s0 = TangAudioEngine::SynthesizeKarplusString(notes[0], 0.5, 0.52, 101);
    // Only 0.2 s remain after the start at 0.3 s, so the 0.25 s minimum applies. The seed is 31 *
    // 1 + 101 = 132.
    const std::vector<float> s1 = TangAudioEngine::SynthesizeKarplusString(notes[1], 0.25, 0.52, 132);
    const double gain0 = 0.32;
    // The gain rises over all four notes, including the two that are never heard, so note 1 gets
    // 0.36.
    const double gain1 = 0.32 + 0.12 * (1.0 / 3.0);
    for (int k = 0; k < 22050; ++k) {
        mono[k] += static_cast<float>(gain0 * s0[k]);
    }
    // The start is 0.3 * 44100 = 13230, which leaves room for 8820 of the string's 11025 samples.
    for (int k = 0; k + 13230 < 22050; ++k) {
        mono[13230 + k] += static_cast<float>(gain1 * s1[k]);
    }
    const AudioClip expected = TangAudioEngine::CreateStereoReverbClip("GuzhengBloom", mono, 0.45);
    ASSERT_EQ(expected.Samples.size(), clip.Samples.size());
    for (size_t i = 0; i < clip.Samples.size(); ++i) {
        ASSERT_NEAR(clip.Samples[i], expected.Samples[i], 1e-6f) << "sample " << i;
    }
}

// ---------------------------------------------------------------- victory

TEST(GrandVictoryCascade, AlwaysThreePointTwoSecondsWithTheChordAt41895) {
    for (int mode = 0; mode < TangAudioEngine::ModeCount; ++mode) {
        const AudioClip clip = TangAudioEngine::SynthesizeGrandVictoryCascade(Scale(mode));
        EXPECT_EQ(clip.Name, "VictoryCascade");
        EXPECT_EQ(clip.FrameCount, 141120) << "mode " << mode;
    }
    // Pitches far outside a normal scale change the string periods but must leave the clip length
    // alone.
    const std::array<double, 8> odd{61.0, 70.0, 80.0, 90.0, 100.0, 2000.0, 3000.0, 5000.0};
    EXPECT_EQ(TangAudioEngine::SynthesizeGrandVictoryCascade(odd).FrameCount, 141120);

    const std::vector<float> chord = Voices::VictoryFinalChord(Scale(0));
    const auto firstSound = std::find_if(chord.begin(), chord.end(), [](float v) { return v != 0.0f; });
    // The strings fade in from an exact zero, so the first audible sample is one after the start.
    EXPECT_EQ(firstSound - chord.begin(), 41895 + 1);
    EXPECT_NE(chord.back(), 0.0f) << "the chord rings to the last sample";
    // The strings are 2.25 s long: the chord is the last 99225 samples exactly.
    EXPECT_EQ(141120 - 41895, 99225);

    const std::vector<float> cascade = Voices::VictoryCascadeStrings(Scale(0));
    const auto firstString = std::find_if(cascade.begin(), cascade.end(), [](float v) { return v != 0.0f; });
    // 0.08 * 44100 = 3528, and the string's own first sample is zero because of its fade.
    EXPECT_EQ(firstString - cascade.begin(), 3528 + 1) << "first string at 0.08 s";
}

// ---------------------------------------------------------------- formulas

// Independent evaluation of the closed-form voices at chosen samples, to catch a mistyped
// constant and to keep the stepped oscillators honest over long clips.
struct FormulaCase {
    const char* Name;
    std::function<std::vector<float>()> Voice;
    // Receives the time in seconds, the sample index and the voice's full length. Only the drone
    // needs the last two, because its swell spans the whole clip.
    std::function<double(double t, int n, int count)> Formula;
    std::vector<int> Samples;
};

// Reaches full level after 1/k seconds: at k = 480 sample 50 is still at about 0.54. Callers pass
// only times at or after the note's start.
double Ramp(double k, double x) {
    return std::min(1.0, k * x);
}

std::vector<FormulaCase> FormulaCases() {
    return {
        {"JadeBeadTap",
         [] { return Voices::JadeBeadTap(1174.66, 0.11); },
         [](double t, int, int) {
             const double w = TwoPi * 1174.66;
             return std::exp(-42 * t) * Ramp(480, t) *
                    (0.68 * std::sin(w * t) + 0.24 * std::exp(-75 * t) * std::sin(2.6 * w * t));
         },
         {0, 1, 50, 1023, 1024, 1025, 3000, 4850}},
        {"SilkChime",
         [] { return Voices::SilkChime(880, 1318.51, 0.24); },
         [](double t, int, int) {
             double v = 0.48 * std::sin(TwoPi * 880 * t) * std::exp(-16 * t) * Ramp(300, t);
             // The second tone begins at 0.045 s, or sample 1984.5. Samples 1984 and 1985 are thus
             // the last without it and the first with it.
             const double u = t - 0.045;
             if (u > 0) {
                 v += 0.42 * std::sin(TwoPi * 1318.51 * u) * std::exp(-14 * u) * Ramp(300, u);
             }
             return v;
         },
         {0, 100, 1984, 1985, 1986, 2100, 5000, 10583}},
        {"MortiseBlocked",
         [] { return Voices::MortiseBlocked(108, 0.19); },
         [](double t, int, int) {
             // w itself falls with time and is then multiplied by t, so it is not the momentary
             // frequency. Adding up w step by step would give a different phase from the one
             // expected here.
             const double w = TwoPi * 108 * std::exp(-5.5 * t);
             return 0.72 * std::exp(-22 * t) * Ramp(320, t) *
                    (0.65 * std::sin(w * t) + 0.22 * std::exp(-40 * t) * std::sin(2.4 * w * t));
         },
         {0, 10, 500, 4000, 8378}},
        {"DualBronzeBell",
         [] { return Voices::DualBronzeBell(261.6, 392.0, 0.95); },
         [](double t, int, int) {
             const double w1 = TwoPi * 261.6, w2 = TwoPi * 392.0;
             const double a = std::exp(-3.4 * t) * Ramp(220, t) *
                              (0.48 * std::sin(w1 * t) + 0.22 * std::exp(-4 * t) * std::sin(2 * w1 * t));
             // The second bell enters at 0.09 s, which is sample 3969; the chosen samples sit on
             // that edge and just after it.
             const double u = t - 0.09;
             const double b = u > 0 ? std::exp(-3.8 * u) * Ramp(220, u) *
                                          (0.46 * std::sin(w2 * u) + 0.22 * std::sin(2 * w2 * u))
                                    : 0.0;
             return 0.68 * (a + b);
         },
         {0, 3969, 3970, 4100, 20000, 41000}},
        {"TwilightDrone",
         [] { return Voices::TwilightDrone(6.0); },
         [](double t, int n, int count) {
             // The swell makes one cycle over the clip: it starts at 0.6, reaches 1.0 at sample
             // 66150 and is back at 0.6 at 132300.
             return 0.3 *
                    (0.4 * std::sin(TwoPi * 146.83 * t) + 0.3 * std::sin(TwoPi * 220 * t) +
                     0.14 * std::sin(TwoPi * 293.66 * t)) *
                    (0.6 + 0.4 * std::sin(TwoPi * n / count));
         },
         {0, 1, 1000, 66150, 132300, 200001, 264599}},
        {"ArmillaryTurn (after the knock)",
         [] { return Voices::ArmillaryTurn(261.625, 0.72); },
         [](double t, int, int) {
             // The noise of the knock is left out of this formula. From sample 22050, half a
             // second in, its envelope exp(-34) is far below the tolerance.
             const double w = TwoPi * 261.625;
             return 0.78 * std::exp(-4.4 * t) * Ramp(220, t) *
                        (0.48 * std::sin(w * t) + 0.28 * std::exp(-3.5 * t) * std::sin(2 * w * t) +
                         0.14 * std::exp(-8.5 * t) * std::sin(2.99 * w * t) +
                         0.08 * std::exp(-14 * t) * std::sin(4 * w * t)) +
                    0.42 * std::exp(-68 * t) * 0.45 * std::sin(TwoPi * 165 * t);
         },
         {22050, 25000, 31751}},
        {"MarbleStep (after the grit)",
         [] { return Voices::MarbleStep(523.25, 0.17); },
         [](double t, int, int) {
             // At sample 6000 the noise envelope has dropped to about 3e-9 while the tone is still
             // near 0.02, so the formula can ignore the noise and yet test the tone.
             const double w = TwoPi * 523.25;
             return 0.62 * std::exp(-24 * t) * Ramp(280, t) *
                    (0.52 * std::sin(w * t) + 0.2 * std::exp(-36 * t) * std::sin(2 * w * t));
         },
         {6000, 7000, 7496}},
        {"VictoryPad",
         [] { return Voices::VictoryPad(523.25); },
         [](double t, int, int) {
             // The pad sounds at a quarter of the frequency passed in, here about 130.8 Hz. Sample
             // 1260 is where its fade-in, 1/35 s long, ends.
             const double w = TwoPi * 523.25 * 0.25;
             return 0.48 * std::exp(-1.15 * t) * Ramp(35, t) *
                    (0.1 * std::exp(-3.2 * t) * std::sin(3.11 * w * t) + 0.42 * std::sin(w * t) +
                     0.24 * std::sin(1.5 * w * t) + 0.18 * std::exp(-1.8 * t) * std::sin(2.02 * w * t));
         },
         {0, 500, 1260, 70000, 141119}},
    };
}

TEST(SynthesisFormulas, VoicesMatchTheirClosedForms) {
    for (const FormulaCase& c : FormulaCases()) {
        const std::vector<float> voice = c.Voice();
        const int count = static_cast<int>(voice.size());
        for (int n : c.Samples) {
            // Guards the index below; a voice that comes out too short ends the test here instead
            // of being read past its end.
            ASSERT_LT(n, count) << c.Name;
            const double t = n / 44100.0;
            EXPECT_NEAR(voice[n], c.Formula(t, n, count), 2e-6) << c.Name << " at sample " << n;
        }
    }
}

TEST(SynthesisFormulas, PortalSweepRisesAndSwellsFromSilence) {
    const std::vector<float> sweep = Voices::CelestialPortalSweep(0.78);
    ASSERT_EQ(sweep.size(), 34398u);
    EXPECT_EQ(sweep[0], 0.0f) << "sin(pi p) starts at zero";
    // Zero crossings per 10 ms near the start and near the end: the pitch rises ~3x.
    const auto crossings = [&](int from) {
        int c = 0;
        for (int i = from; i < from + 441; ++i) {
            // Counts a crossing when the sign differs between neighbours, so the window reads one
            // sample beyond its 441.
            c += (sweep[i] < 0) != (sweep[i + 1] < 0);
        }
        return c;
    };
    // The glide is near 409 Hz at sample 3000 and near 1140 Hz at 30000, about 2.8 times higher.
    // Asking for more than double leaves room for crossings added by the noise.
    EXPECT_GT(crossings(30000), crossings(3000) * 2);
}

// ---------------------------------------------------------------- clips, names, determinism

struct ClipCase {
    const char* Name;
    std::function<AudioClip()> Make;
    // Frames per channel, so the interleaved sample vector holds twice as many. For 0.17 s this is
    // 7497.
    int Frames;
};

std::vector<ClipCase> ClipCases() {
    const std::vector<double> optical{523.25, 659.25, 783.99, 1046.5};
    return {
        {"MarbleStep", [] { return TangAudioEngine::SynthesizeMarbleStepWithJadeHarmonic(523.25, 0.17); },
         7497},
        {"ArmillaryTurn", [] { return TangAudioEngine::SynthesizeArmillaryTurn(261.625, 0.72); }, 31752},
        {"MortiseBlocked", [] { return TangAudioEngine::SynthesizeMortiseBlocked(108, 0.19); }, 8379},
        {"GuzhengBloom",
         [optical] { return TangAudioEngine::SynthesizeKarplusGuzhengArpeggio(optical, 0.055, 1.25); },
         55125},
        {"YinYangBell", [] { return TangAudioEngine::SynthesizeDualBronzeBell(261.625, 391.995, 0.95); },
         41895},
        {"PortalWarp", [] { return TangAudioEngine::SynthesizeCelestialPortalSweep(0.78); }, 34398},
        {"VictoryCascade", [] { return TangAudioEngine::SynthesizeGrandVictoryCascade(Scale(3)); }, 141120},
        {"UiJadeTap", [] { return TangAudioEngine::SynthesizeJadeBeadTap(1174.66, 0.11); }, 4851},
        {"UiSilkChime", [] { return TangAudioEngine::SynthesizeSilkChime(880, 1318.51, 0.24); }, 10584},
        {"TwilightDrone", [] { return TangAudioEngine::SynthesizeTwilightDrone(6.0); }, 264600},
    };
}

TEST(SynthesizedClips, NamesLengthsFormatAndBitIdenticalRepeats) {
    for (const ClipCase& c : ClipCases()) {
        const AudioClip a = c.Make();
        const AudioClip b = c.Make();
        EXPECT_EQ(a.Name, c.Name);
        EXPECT_EQ(a.FrameCount, c.Frames) << c.Name;
        EXPECT_EQ(a.Channels, 2) << c.Name;
        EXPECT_EQ(a.SampleRate, 44100) << c.Name;
        EXPECT_FALSE(a.Streamed);
        ASSERT_EQ(a.Samples.size(), static_cast<size_t>(2 * c.Frames)) << c.Name;
        ASSERT_EQ(b.Samples.size(), a.Samples.size());
        // Compares bytes, which is stricter than comparing floats: 0.0 and -0.0 would count as
        // different.
        EXPECT_EQ(std::memcmp(a.Samples.data(), b.Samples.data(), a.Samples.size() * sizeof(float)), 0)
            << c.Name << " differs between two runs";
        const float peak = Peak(a.Samples);
        // The reverb's ceiling applies to each clip, whichever voice it came from.
        EXPECT_LE(peak, 0.92f) << c.Name;
        EXPECT_GT(peak, 0.05f) << c.Name << " is all but silent";
        EXPECT_TRUE(
            std::all_of(a.Samples.begin(), a.Samples.end(), [](float v) { return std::isfinite(v); }));
    }
}

TEST(SynthesizedClips, DegenerateArgumentsGiveEmptyOrQuietClipsNotCrashes) {
    EXPECT_EQ(TangAudioEngine::SynthesizeJadeBeadTap(1000, 0.0).FrameCount, 0);
    EXPECT_EQ(TangAudioEngine::SynthesizeMarbleStepWithJadeHarmonic(500, -1.0).FrameCount, 0);
    EXPECT_EQ(TangAudioEngine::SynthesizeCelestialPortalSweep(0.0).FrameCount, 0);
    // The length comes from the duration, not from the notes: an empty list still gives 0.5 s, or
    // 22050 frames.
    EXPECT_EQ(TangAudioEngine::SynthesizeKarplusGuzhengArpeggio({}, 0.05, 0.5).FrameCount, 22050);
    EXPECT_TRUE(TangAudioEngine::SynthesizeKarplusString(440, 0.0, 0.5, 1).empty());

    // Broken numbers must not reach an integer conversion: finite clips of the stated length.
    const double nan = std::nan("");
    const double inf = INFINITY;
    // Pitch feeds noise seeds and string periods, and stride feeds start positions, all of them
    // integers. Converting NaN, infinity or 1e300 to an integer type is undefined behaviour in
    // C++.
    const std::vector<double> notes{nan, inf, -inf, 1e300};
    for (const AudioClip& clip : {TangAudioEngine::SynthesizeMarbleStepWithJadeHarmonic(nan, 0.1),
                                  TangAudioEngine::SynthesizeArmillaryTurn(1e300, 0.1),
                                  TangAudioEngine::SynthesizeKarplusGuzhengArpeggio(notes, nan, 0.1),
                                  TangAudioEngine::SynthesizeKarplusGuzhengArpeggio(notes, -1e300, 0.1)}) {
        // The duration is valid in each of these calls, so the length must still be 0.1 * 44100 =
        // 4410 frames.
        EXPECT_EQ(clip.FrameCount, 4410);
        EXPECT_TRUE(
            std::all_of(clip.Samples.begin(), clip.Samples.end(), [](float v) { return std::isfinite(v); }));
    }
    const std::vector<float> string = TangAudioEngine::SynthesizeKarplusString(nan, 0.1, 0.5, 1);
    EXPECT_TRUE(std::all_of(string.begin(), string.end(), [](float v) { return std::isfinite(v); }));
}

} // namespace

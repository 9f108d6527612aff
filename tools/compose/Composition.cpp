#include "tools/compose/Composition.h"

#include "audio/TangAudioEngine.h"
#include "audio/TangSynthesisVoices.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace Qiluan::Tools {

namespace {

constexpr int Rate = Audio::Voices::SampleRate;
constexpr int BarsPerPhrase = 4;

// A fixed 32-bit generator (not std::uniform_int_distribution, whose results differ between
// standard libraries): the same seed writes the same melody everywhere.
struct Dice {
    uint32_t State;
    uint32_t Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// Rhythms of two bars (eight beats), the last one reserved for cadences (a held final note).
const std::vector<std::vector<double>> OpeningRhythms = {
    {1.0, 0.5, 0.5, 1.0, 1.0, 2.0, 2.0},
    {1.5, 0.5, 1.0, 1.0, 3.0, 1.0},
    {0.5, 0.5, 1.0, 2.0, 1.0, 1.0, 2.0},
    {2.0, 1.0, 1.0, 1.5, 0.5, 2.0},
};
const std::vector<double> CadenceRhythm = {1.0, 0.5, 0.5, 1.0, 1.0, 4.0};

// A singable line: mostly steps on the pentatonic ladder, an occasional leap, never out of range.
std::vector<int> WalkMotif(Dice& dice, int start, int count, int low, int high) {
    std::vector<int> degrees;
    int d = start;
    for (int i = 0; i < count; ++i) {
        degrees.push_back(d);
        static constexpr int Steps[] = {-1, 1, -1, 1, 2, -2, 1, 0};
        int next = d + Steps[dice.Below(8)];
        if (next < low || next > high) {
            next = d - (next - d);
        }
        d = std::clamp(next, low, high);
    }
    return degrees;
}

void AddLine(std::vector<Note>& out, double startBeat, const std::vector<double>& rhythm,
             const std::vector<int>& degrees, float gain) {
    double beat = startBeat;
    for (size_t i = 0; i < rhythm.size() && i < degrees.size(); ++i) {
        // Down beats a little stronger: the pulse a listener taps along to.
        const bool strong = std::fmod(beat, 2.0) < 1e-9;
        out.push_back({beat, rhythm[i], degrees[i], gain * (strong ? 1.0f : 0.82f)});
        beat += rhythm[i];
    }
}

// Approaches the cadence note by step from above or below, so the ending is heard as arriving.
std::vector<int> CadenceLine(Dice& dice, int from, int goal, size_t count) {
    std::vector<int> degrees(count);
    degrees.back() = goal;
    const int approach = goal + (dice.Below(2) == 0 ? 1 : -1);
    if (count >= 2) {
        degrees[count - 2] = approach;
    }
    for (size_t i = 0; i + 2 < count; ++i) {
        const double t = static_cast<double>(i) / std::max<size_t>(1, count - 2);
        degrees[i] = static_cast<int>(std::lround(from + (approach - from) * t)) + (i % 2 == 1 ? 1 : 0);
    }
    return degrees;
}

} // namespace

std::vector<TrackPlan> AllTracks() {
    return {
        {"Audio/BGM_MainMenu", 0, 62.0, 11, 0, 0.50},     {"Audio/BGM_L1_Penglai", 0, 66.0, 23, 0, 0.54},
        {"Audio/BGM_L2_Armillary", 1, 64.0, 37, 1, 0.48}, {"Audio/BGM_L3_Dunhuang", 2, 68.0, 41, 2, 0.58},
        {"Audio/BGM_L4_Guanghan", 3, 58.0, 53, 0, 0.44},  {"Audio/BGM_L5_Taiji", 4, 60.0, 67, 0, 0.52},
    };
}

double DegreeHz(int mode, int degree) {
    const auto& scale = Audio::TangAudioEngine::ChapterScalesHz[std::clamp(mode, 0, 4)];
    const int octave = degree >= 0 ? degree / 5 : -((-degree + 4) / 5);
    const int index = degree - octave * 5;
    return scale[index] * std::pow(2.0, octave);
}

Score Compose(const TrackPlan& plan) {
    Score score;
    score.Bpm = plan.Bpm;
    Dice dice{plan.Seed * 2654435761u + 12345u};
    const int low = plan.Register - 2;
    const int high = plan.Register + 6;
    const int tonic = plan.Register >= 3 ? 5 : 0; // the tonic nearest the line's middle
    const int fifth = tonic + 3;

    // Two motifs: a (the tune), b (its answer, a little higher). Repetition is what makes them hummable.
    const auto& rhythmA = OpeningRhythms[dice.Below(static_cast<int>(OpeningRhythms.size()))];
    const auto& rhythmB = OpeningRhythms[dice.Below(static_cast<int>(OpeningRhythms.size()))];
    const std::vector<int> motifA =
        WalkMotif(dice, tonic + 1 + dice.Below(2), static_cast<int>(rhythmA.size()), low, high);
    const std::vector<int> motifB =
        WalkMotif(dice, std::min(high - 1, tonic + 4), static_cast<int>(rhythmB.size()), low + 2, high + 1);
    const std::vector<int> halfCadence = CadenceLine(dice, motifA.back(), fifth, CadenceRhythm.size());
    const std::vector<int> fullCadence = CadenceLine(dice, motifA.back(), tonic, CadenceRhythm.size());
    const std::vector<int> highHalf = CadenceLine(dice, motifB.back(), fifth + 1, CadenceRhythm.size());
    const std::vector<int> lastCadence = CadenceLine(dice, motifA.back() + 1, tonic, CadenceRhythm.size());

    struct Phrase {
        const std::vector<double>* Rhythm;
        const std::vector<int>* Motif;
        const std::vector<int>* Cadence;
        bool Full;
    };
    const std::vector<Phrase> form = {
        {&rhythmA, &motifA, &halfCadence, false}, {&rhythmA, &motifA, &fullCadence, true},
        {&rhythmB, &motifB, &highHalf, false},    {&rhythmB, &motifB, &fullCadence, true},
        {&rhythmA, &motifA, &halfCadence, false}, {&rhythmA, &motifA, &lastCadence, true},
    };
    constexpr int IntroBars = 2;
    constexpr int OutroBars = 2;
    score.Bars = IntroBars + static_cast<int>(form.size()) * BarsPerPhrase + OutroBars;

    // Bass and drone roots per bar: tonic, sixth, third, fifth (half) or tonic (full) — the
    // pentatonic ladder's own progression.
    score.BarRoots.assign(static_cast<size_t>(score.Bars), 0);
    for (int bar = 0; bar < score.Bars; ++bar) {
        const int phrase = bar - IntroBars;
        int root = 0;
        if (phrase >= 0 && phrase < static_cast<int>(form.size()) * BarsPerPhrase) {
            static constexpr int Half[4] = {0, 4, 2, 3};
            static constexpr int Full[4] = {0, 4, 3, 0};
            const Phrase& p = form[static_cast<size_t>(phrase / BarsPerPhrase)];
            root = (p.Full ? Full : Half)[phrase % BarsPerPhrase];
        }
        score.BarRoots[static_cast<size_t>(bar)] = root;
        const double beat = bar * 4.0;
        score.Bass.push_back({beat, 2.0, root - 10, 1.0f});
        score.Bass.push_back({beat + 2.0, 2.0, root + 3 - 10, 0.7f});
    }

    for (size_t i = 0; i < form.size(); ++i) {
        const double start = (IntroBars + static_cast<int>(i) * BarsPerPhrase) * 4.0;
        const Phrase& p = form[i];
        AddLine(score.Melody, start, *p.Rhythm, *p.Motif, 1.0f);
        AddLine(score.Melody, start + 8.0, CadenceRhythm, *p.Cadence, 0.95f);
        score.Bells.push_back({start, 3.0, 0, p.Full ? 0.7f : 0.55f});
        // A flourish under the held cadence note.
        score.Arpeggios.push_back({start + 14.0, 2.0, p.Full ? tonic : fifth, 0.8f});
    }
    // Intro and outro: bells and flourishes over the drone, so the loop's seam sits in open sound.
    score.Bells.push_back({0.0, 3.0, 0, 0.6f});
    score.Arpeggios.push_back({4.0, 2.0, tonic, 0.7f});
    const double outro = (score.Bars - OutroBars) * 4.0;
    score.Bells.push_back({outro, 3.0, 0, 0.5f});
    score.Arpeggios.push_back({outro + 4.0, 2.0, fifth, 0.6f});
    return score;
}

namespace {

// Adds mono samples into a stereo loop at a constant-power pan, wrapping past the end.
void AddCircular(std::vector<float>& stereo, size_t frames, size_t start, const std::vector<float>& mono,
                 float gain, float pan) {
    const float angle = (pan + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    const float gl = gain * std::cos(angle);
    const float gr = gain * std::sin(angle);
    for (size_t i = 0; i < mono.size(); ++i) {
        const size_t f = (start + i) % frames;
        stereo[2 * f] += mono[i] * gl;
        stereo[2 * f + 1] += mono[i] * gr;
    }
}

void AddCircularMono(std::vector<float>& bus, size_t start, const std::vector<float>& mono, float gain) {
    for (size_t i = 0; i < mono.size(); ++i) {
        bus[(start + i) % bus.size()] += mono[i] * gain;
    }
}

// The game's reverb network (two four-tap feedback delay lines), run around the loop twice so its
// tail at the end is already sounding at the start: the second lap is periodic.
std::vector<float> CircularReverbWet(const std::vector<float>& send) {
    constexpr std::array<int, 4> DelaysLeft{1361, 2113, 3329, 4787};
    constexpr std::array<int, 4> DelaysRight{1483, 2267, 3557, 5021};
    constexpr std::array<double, 4> Gains{0.42, 0.33, 0.24, 0.16};
    constexpr double Feedback = 0.32;
    const size_t n = send.size();
    std::vector<float> wetL(n, 0.0f);
    std::vector<float> wetR(n, 0.0f);
    for (int lap = 0; lap < 3; ++lap) {
        for (size_t i = 0; i < n; ++i) {
            double l = 0.0;
            double r = 0.0;
            for (size_t j = 0; j < Gains.size(); ++j) {
                const size_t kl = (i + n - DelaysLeft[j]) % n;
                const size_t kr = (i + n - DelaysRight[j]) % n;
                l += Gains[j] * (send[kl] + Feedback * wetL[kl]);
                r += Gains[j] * (send[kr] + Feedback * wetR[kr]);
            }
            wetL[i] = static_cast<float>(l);
            wetR[i] = static_cast<float>(r);
        }
    }
    std::vector<float> stereo(2 * n);
    for (size_t i = 0; i < n; ++i) {
        stereo[2 * i] = wetL[i];
        stereo[2 * i + 1] = wetR[i];
    }
    return stereo;
}

} // namespace

std::vector<float> RenderLoop(const TrackPlan& plan, const Score& score) {
    const size_t beatFrames = static_cast<size_t>(std::lround(60.0 / score.Bpm * Rate));
    const size_t frames = beatFrames * 4 * static_cast<size_t>(score.Bars);
    // The file starts half a beat before the first down beat: the seam then lies inside ringing sound,
    // not on an attack, so the level is the same on both sides of it.
    constexpr double LeadBeats = 0.5;
    auto at = [&](double beat) {
        return static_cast<size_t>(std::lround((beat + LeadBeats) * static_cast<double>(beatFrames)));
    };
    const double beatSec = static_cast<double>(beatFrames) / Rate;
    std::vector<float> dry(2 * frames, 0.0f);
    std::vector<float> send(frames, 0.0f);
    int seed = static_cast<int>(plan.Seed) * 977;

    for (const Note& n : score.Melody) {
        const double hz = DegreeHz(plan.Mode, n.Degree);
        const double ring = n.Beats * beatSec + 1.6;
        auto pluck = Audio::Voices::KarplusString(hz, ring, plan.Brightness, ++seed);
        AddCircular(dry, frames, at(n.StartBeat), pluck, 0.50f * n.Gain, -0.12f);
        AddCircularMono(send, at(n.StartBeat), pluck, 0.50f * n.Gain);
        // Held notes are re-plucked softly (the guzheng player's shimmer) so they sing to the end.
        for (double b = 1.0; b + 0.25 < n.Beats; b += 1.0) {
            auto again = Audio::Voices::KarplusString(hz, ring - b * beatSec, plan.Brightness * 0.8, ++seed);
            AddCircular(dry, frames, at(n.StartBeat + b), again, 0.22f * n.Gain, -0.12f);
            AddCircularMono(send, at(n.StartBeat + b), again, 0.22f * n.Gain);
        }
    }
    for (const Note& n : score.Bass) {
        auto pluck = Audio::Voices::KarplusString(DegreeHz(plan.Mode, n.Degree), n.Beats * beatSec + 1.2,
                                                  0.35, ++seed);
        AddCircular(dry, frames, at(n.StartBeat), pluck, 0.42f * n.Gain, 0.05f);
        AddCircularMono(send, at(n.StartBeat), pluck, 0.10f * n.Gain);
    }
    for (const Note& n : score.Bells) {
        const auto& s = Audio::TangAudioEngine::ChapterScalesHz[plan.Mode];
        auto bell = Audio::Voices::DualBronzeBell(s[0] * 0.5, s[3] * 0.5, n.Beats * beatSec + 1.0);
        AddCircular(dry, frames, at(n.StartBeat), bell, 0.30f * n.Gain, 0.35f);
        AddCircularMono(send, at(n.StartBeat), bell, 0.45f * n.Gain);
    }
    for (const Note& n : score.Arpeggios) {
        const std::array<double, 4> notes{DegreeHz(plan.Mode, n.Degree), DegreeHz(plan.Mode, n.Degree + 2),
                                          DegreeHz(plan.Mode, n.Degree + 3),
                                          DegreeHz(plan.Mode, n.Degree + 5)};
        auto arp = Audio::Voices::GuzhengArpeggio(notes, 0.11, n.Beats * beatSec + 1.4);
        AddCircular(dry, frames, at(n.StartBeat), arp, 0.26f * n.Gain, 0.25f);
        AddCircularMono(send, at(n.StartBeat), arp, 0.40f * n.Gain);
    }

    // The drone: tonic and fifth two octaves below the ladder, each partial tuned to a whole number of
    // cycles per loop (a shift of a few thousandths of a hertz) so the seam is sample-continuous;
    // its swell breathes once per two bars, which also divides the loop.
    const double loopSec = static_cast<double>(frames) / Rate;
    const double root = DegreeHz(plan.Mode, 0) * 0.25;
    struct Partial {
        double Hz;
        double Amp;
    };
    const std::array<Partial, 4> partials{
        {{root, 0.40}, {root * 1.5, 0.26}, {root * 2.0, 0.14}, {root * 3.0, 0.05}}};
    const double swellCycles = score.Bars / 2.0;
    for (const Partial& p : partials) {
        const double cycles = std::max(1.0, std::round(p.Hz * loopSec));
        const double w = 2.0 * std::numbers::pi * cycles / static_cast<double>(frames);
        for (size_t i = 0; i < frames; ++i) {
            const double swell =
                0.7 + 0.3 * std::sin(2.0 * std::numbers::pi * swellCycles * static_cast<double>(i) / frames);
            const float v = static_cast<float>(0.16 * p.Amp * swell * std::sin(w * static_cast<double>(i)));
            dry[2 * i] += v;
            dry[2 * i + 1] += v;
            send[i] += 0.5f * v;
        }
    }

    const std::vector<float> wet = CircularReverbWet(send);
    constexpr float Wet = 0.42f;
    for (size_t i = 0; i < dry.size(); ++i) {
        dry[i] = dry[i] * (1.0f - 0.35f * Wet) + Wet * wet[i];
    }
    return dry;
}

} // namespace Qiluan::Tools

#include "audio/TangSynthesisVoices.h"

#include "audio/TangRandom.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace Qiluan::Audio::Voices {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;
constexpr double Rate = SampleRate;

double Ramp(double k, double x) {
    return std::min(1.0, k * x);
}
double Clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}
double TimeOf(int n) {
    return n / Rate;
}

// One exponentially decaying sine partial: amp * e^(-decay * tau) * sin(2 pi freq * tau), with
// tau = n / 44100 - offset for sample n.
struct Partial {
    double Amp;
    double FreqHz;
    double Decay;
    double Offset = 0.0;
};

// Adds the partial for samples first .. first + count - 1 into acc[0 .. count - 1].
// Steps four interleaved complex rotations instead of calling sin/exp per sample (the long clips
// would otherwise dominate start-up); the four chains are independent, so they pipeline. Every
// 1024 samples the chains are re-anchored exactly, so rounding cannot drift.
void AddPartial(double* acc, int first, int count, const Partial& p) {
    const double omega = TwoPi * p.FreqHz;
    const double stepMag = std::exp(-4.0 * p.Decay / Rate);
    const double stepRe = stepMag * std::cos(4.0 * omega / Rate);
    const double stepIm = stepMag * std::sin(4.0 * omega / Rate);
    constexpr int Anchor = 1024;
    for (int block = 0; block < count; block += Anchor) {
        const int length = std::min(Anchor, count - block);
        double re[4];
        double im[4];
        for (int k = 0; k < 4; ++k) {
            const double tau = (first + block + k) / Rate - p.Offset;
            const double mag = p.Amp * std::exp(-p.Decay * tau);
            re[k] = mag * std::cos(omega * tau);
            im[k] = mag * std::sin(omega * tau);
        }
        double* out = acc + block;
        int i = 0;
        for (; i + 4 <= length; i += 4) {
            for (int k = 0; k < 4; ++k) {
                out[i + k] += im[k];
                const double nextRe = re[k] * stepRe - im[k] * stepIm;
                im[k] = re[k] * stepIm + im[k] * stepRe;
                re[k] = nextRe;
            }
        }
        for (int k = 0; i < length; ++i, ++k) {
            out[i] += im[k];
        }
    }
}

// Sum of partials over samples [first, first + count).
std::vector<double> RenderPartials(std::initializer_list<Partial> partials, int count, int first = 0) {
    std::vector<double> acc(static_cast<size_t>(std::max(count, 0)), 0.0);
    for (const Partial& p : partials) {
        AddPartial(acc.data(), first, count, p);
    }
    return acc;
}

// Multiplies the first samples by the linear attack ramp(k, t - offset); the rest is at full level.
void ApplyAttack(std::vector<double>& acc, double k, int first = 0, double offset = 0.0) {
    for (size_t i = 0; i < acc.size(); ++i) {
        const double ramp = Ramp(k, (first + static_cast<double>(i)) / Rate - offset);
        if (ramp >= 1.0) {
            break;
        }
        acc[i] *= ramp;
    }
}

// amp * e^(-decay * t), stepped by multiplication and re-anchored every 1024 samples.
class Decay {
public:
    Decay(double amp, double decay) : _amp(amp), _decay(decay), _step(std::exp(-decay / Rate)) { Seek(0); }
    void Seek(int n) {
        _n = n;
        _sinceAnchor = 0;
        _value = _amp * std::exp(-_decay * TimeOf(n));
    }
    double Next() {
        const double value = _value;
        if (++_sinceAnchor == 1024) {
            Seek(_n + 1);
        } else {
            _value *= _step;
            ++_n;
        }
        return value;
    }

private:
    double _amp, _decay, _step;
    double _value = 0.0;
    int _n = 0;
    int _sinceAnchor = 0;
};

// First sample n with n / 44100 - delay > 0 (a late-struck second voice starts there).
int FirstSampleAfter(double delay, int count) {
    int n = std::max(0, static_cast<int>(delay * Rate) - 1);
    while (n < count && !(TimeOf(n) - delay > 0.0)) {
        ++n;
    }
    return n;
}

// Truncation toward zero that stays defined for NaN and out-of-range values (they give 0 or the
// nearest representable bound), so a bad argument cannot turn into undefined behaviour.
int64_t TruncateToInt64(double x) {
    if (!(x == x)) {
        return 0;
    }
    constexpr double Limit = 9.0e18;
    return static_cast<int64_t>(std::clamp(x, -Limit, Limit));
}

// Banker's rounding independent of the floating-point environment.
int RoundHalfEven(double x) {
    const double floor = std::floor(x);
    const double diff = x - floor;
    if (diff > 0.5) {
        return static_cast<int>(floor) + 1;
    }
    if (diff < 0.5) {
        return static_cast<int>(floor);
    }
    const int f = static_cast<int>(floor);
    return (f % 2 == 0) ? f : f + 1;
}

void AddAt(std::vector<float>& out, std::span<const float> voice, int64_t start, double gain) {
    const int64_t size = static_cast<int64_t>(out.size());
    if (start < 0 || start >= size) {
        return;
    }
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(voice.size()), size - start);
    float* target = out.data() + start;
    const float* source = voice.data();
    for (int64_t k = 0; k < count; ++k) {
        target[k] += static_cast<float>(gain * source[k]);
    }
}

} // namespace

int SampleCount(double durationSeconds) {
    if (!(durationSeconds > 0.0)) {
        return 0;
    }
    // Far longer than any clip of the game; keeps a silly argument from exhausting memory.
    return static_cast<int>(std::min(durationSeconds, 600.0) * Rate);
}

std::vector<float> MarbleStep(double freq, double duration) {
    const int n = SampleCount(duration);
    // 0.62 e^(-24t) (0.52 sin wt + 0.2 e^(-36t) sin 2wt), with the decays folded into each partial.
    std::vector<double> tone = RenderPartials({{0.62 * 0.52, freq, 24.0}, {0.62 * 0.2, 2.0 * freq, 60.0}}, n);
    ApplyAttack(tone, 280.0);
    std::vector<float> out(static_cast<size_t>(n));
    TangRandom noise(TruncateToInt64(freq * 100.0));
    Decay grit(0.38, 145.0);
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s = 0.72 * s + 0.28 * noise.NextSigned(); // drawn before the sample is computed
        out[i] = static_cast<float>(tone[i] + grit.Next() * s);
    }
    return out;
}

std::vector<float> ArmillaryTurn(double freq, double duration) {
    const int n = SampleCount(duration);
    constexpr double A = 0.78;
    // A ringing wheel with a slightly stretched third partial...
    std::vector<double> ring = RenderPartials({{A * 0.48, freq, 4.4},
                                               {A * 0.28, 2.0 * freq, 4.4 + 3.5},
                                               {A * 0.14, 2.99 * freq, 4.4 + 8.5},
                                               {A * 0.08, 4.0 * freq, 4.4 + 14.0}},
                                              n);
    ApplyAttack(ring, 220.0);
    // ...plus a short 165 Hz knock with grit at the start.
    AddPartial(ring.data(), 0, n, {0.42 * 0.45, 165.0, 68.0});
    std::vector<float> out(static_cast<size_t>(n));
    TangRandom noise(TruncateToInt64(freq * 37.0));
    Decay grit(0.42 * 0.45, 68.0);
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s = 0.85 * s + 0.15 * noise.NextSigned();
        out[i] = static_cast<float>(ring[i] + grit.Next() * s);
    }
    return out;
}

std::vector<float> MortiseBlocked(double freq, double duration) {
    const int n = SampleCount(duration);
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = TimeOf(i);
        // The pitch falls as it sounds: the phase is the momentary angular frequency times t.
        const double omega = TwoPi * freq * std::exp(-5.5 * t);
        const double body =
            0.65 * std::sin(omega * t) + 0.22 * std::exp(-40.0 * t) * std::sin(2.4 * omega * t);
        out[i] = static_cast<float>(0.72 * std::exp(-22.0 * t) * Ramp(320.0, t) * body);
    }
    return out;
}

std::vector<float> KarplusString(double freqArg, double duration, double brightness, int32_t seed) {
    const int n = SampleCount(duration);
    const double freq = std::isfinite(freqArg) ? freqArg : 0.0; // a broken pitch plays as the lowest string
    std::vector<float> out(static_cast<size_t>(n));
    const int period = std::max(8, RoundHalfEven(Rate / std::max(freq, 60.0)));
    // One sine period plus low-passed noise; brightness is the noise's low-pass coefficient.
    std::vector<double> slots(static_cast<size_t>(period));
    TangRandom noise(seed);
    double s = 0.0;
    for (int k = 0; k < period; ++k) {
        s = (1.0 - brightness) * s + brightness * noise.NextSigned();
        slots[k] = 0.35 * std::sin(TwoPi * k / period) + 0.65 * s;
    }
    const double loss = std::clamp(0.9965 - freq / 380000.0, 0.99, 0.9978);
    const double half = loss * 0.5;
    // Read slot j, then replace it by the damped mean of itself and its successor, one pass of
    // the period after another. The 40-sample fade-in only touches the very first samples.
    double* slot = slots.data();
    const auto fadeIn = [](int index) {
        return index < 40 ? index / 40.0 : 1.0;
    };
    for (int i = 0; i < n;) {
        const int last = std::min(n - i, period); // slots visited in this pass
        const int inner = std::min(last, period - 1);
        float* o = out.data() + i;
        if (i < 40) {
            for (int j = 0; j < inner; ++j) {
                o[j] = static_cast<float>(fadeIn(i + j) * slot[j]);
                slot[j] = half * (slot[j] + slot[j + 1]);
            }
        } else {
            for (int j = 0; j < inner; ++j) {
                o[j] = static_cast<float>(slot[j]);
                slot[j] = half * (slot[j] + slot[j + 1]);
            }
        }
        if (last == period) { // the last slot averages with the already renewed first one
            const int j = period - 1;
            o[j] = static_cast<float>(fadeIn(i + j) * slot[j]);
            slot[j] = half * (slot[j] + slot[0]);
        }
        i += last;
    }
    return out;
}

std::vector<float> GuzhengArpeggio(std::span<const double> notes, double strideSec, double duration) {
    const int n = SampleCount(duration);
    std::vector<float> out(static_cast<size_t>(n));
    const int m = static_cast<int>(notes.size());
    for (int i = 0; i < m; ++i) {
        const int64_t start = TruncateToInt64(i * strideSec * Rate);
        if (start >= n) {
            continue; // starts after the clip ends: contributes nothing
        }
        const std::vector<float> string =
            KarplusString(notes[i], std::max(0.25, duration - i * strideSec), 0.52, 31 * i + 101);
        const double gain = 0.32 + 0.12 * Clamp01(static_cast<double>(i) / std::max(1, m - 1));
        AddAt(out, string, start, gain);
    }
    return out;
}

std::vector<float> DualBronzeBell(double f1, double f2, double duration) {
    const int n = SampleCount(duration);
    std::vector<double> first = RenderPartials({{0.48, f1, 3.4}, {0.22, 2.0 * f1, 3.4 + 4.0}}, n);
    ApplyAttack(first, 220.0);
    constexpr double Delay = 0.09; // the second bell is struck a moment later
    const int struck = FirstSampleAfter(Delay, n);
    std::vector<double> second =
        RenderPartials({{0.46, f2, 3.8, Delay}, {0.22, 2.0 * f2, 3.8, Delay}}, n - struck, struck);
    ApplyAttack(second, 220.0, struck, Delay);
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double b = i >= struck ? second[static_cast<size_t>(i - struck)] : 0.0;
        out[i] = static_cast<float>(0.68 * (first[i] + b));
    }
    return out;
}

std::vector<float> CelestialPortalSweep(double duration) {
    const int n = SampleCount(duration);
    std::vector<float> out(static_cast<size_t>(n));
    TangRandom noise(77);
    double s = 0.0;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double p = static_cast<double>(i) / n;
        const double c = Clamp01(p);
        const double q = c * c * (3.0 - 2.0 * c);
        const double f = 392.0 + 782.66 * q; // G4 up to D6, easing in and out
        phase += TwoPi * f / Rate;
        s = 0.92 * s + 0.08 * noise.NextSigned();
        const double tone =
            0.55 * std::sin(phase) + 0.25 * std::sin(1.5 * phase) + 0.14 * std::sin(2.0 * phase);
        out[i] = static_cast<float>(std::sin(Pi * p) * (0.62 * tone + 0.24 * s));
    }
    return out;
}

std::vector<float> JadeBeadTap(double freq, double duration) {
    const int n = SampleCount(duration);
    std::vector<double> tone = RenderPartials({{0.68, freq, 42.0}, {0.24, 2.6 * freq, 42.0 + 75.0}}, n);
    ApplyAttack(tone, 480.0);
    return std::vector<float>(tone.begin(), tone.end());
}

std::vector<float> SilkChime(double f1, double f2, double duration) {
    const int n = SampleCount(duration);
    std::vector<double> first = RenderPartials({{0.48, f1, 16.0}}, n);
    ApplyAttack(first, 300.0);
    constexpr double Delay = 0.045;
    const int struck = FirstSampleAfter(Delay, n);
    std::vector<double> second = RenderPartials({{0.42, f2, 14.0, Delay}}, n - struck, struck);
    ApplyAttack(second, 300.0, struck, Delay);
    for (int i = struck; i < n; ++i) {
        first[i] += second[static_cast<size_t>(i - struck)];
    }
    return std::vector<float>(first.begin(), first.end());
}

std::vector<float> TwilightDrone(double duration) {
    const int n = SampleCount(duration);
    if (n == 0) {
        return {};
    }
    // D3, A3, D4 under one slow swell per clip.
    const std::vector<double> chord =
        RenderPartials({{0.4, 146.83, 0.0}, {0.3, 220.0, 0.0}, {0.14, 293.66, 0.0}}, n);
    const std::vector<double> swell = RenderPartials({{1.0, Rate / n, 0.0}}, n); // sin(2 pi n / N)
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        out[i] = static_cast<float>(0.3 * chord[i] * (0.6 + 0.4 * swell[i]));
    }
    return out;
}

std::vector<float> VictoryPad(double root) {
    const double f = root * 0.25; // two octaves below the root
    constexpr double A = 0.48;
    std::vector<double> pad = RenderPartials({{A * 0.1, 3.11 * f, 1.15 + 3.2},
                                              {A * 0.42, f, 1.15},
                                              {A * 0.24, 1.5 * f, 1.15},
                                              {A * 0.18, 2.02 * f, 1.15 + 1.8}},
                                             VictoryFrames);
    ApplyAttack(pad, 35.0);
    return std::vector<float>(pad.begin(), pad.end());
}

std::vector<float> VictoryCascadeStrings(std::span<const double, 8> scale) {
    std::vector<float> out(VictoryFrames);
    const int count = static_cast<int>(scale.size());
    for (int i = 0; i < count; ++i) {
        const double startTime = 0.08 + 0.085 * i;
        const std::vector<float> string = KarplusString(scale[i], 3.2 - startTime, 0.56, 19 * i + 200);
        const double gain = 0.24 + 0.16 * Clamp01(static_cast<double>(i) / (count - 1));
        AddAt(out, string, TruncateToInt64(startTime * Rate), gain);
    }
    return out;
}

std::vector<float> VictoryFinalChord(std::span<const double, 8> scale) {
    std::vector<float> out(VictoryFrames);
    constexpr std::array<int, 4> Degrees{0, 2, 4, 5};
    for (int k = 0; k < 4; ++k) {
        const std::vector<float> string = KarplusString(scale[Degrees[k]], 2.25, 0.42, 13 * k + 400);
        AddAt(out, string, VictoryChordStart, 0.26);
    }
    return out;
}

std::vector<float> GrandVictoryCascade(std::span<const double, 8> scale) {
    std::vector<float> out = VictoryPad(scale[0]);
    const std::vector<float> cascade = VictoryCascadeStrings(scale);
    const std::vector<float> chord = VictoryFinalChord(scale);
    for (int i = 0; i < VictoryFrames; ++i) {
        out[i] += cascade[i];
        out[i] += chord[i];
    }
    return out;
}

std::vector<float> StereoReverb(std::span<const float> monoIn, double wet) {
    // A broken sample would ring through the feedback lines for the rest of the clip: silence it.
    std::vector<float> cleaned;
    std::span<const float> mono = monoIn;
    if (!std::all_of(monoIn.begin(), monoIn.end(), [](float v) { return std::isfinite(v); })) {
        cleaned.assign(monoIn.begin(), monoIn.end());
        for (float& v : cleaned) {
            v = std::isfinite(v) ? v : 0.0f;
        }
        mono = cleaned;
    }
    constexpr std::array<int, 4> DelaysLeft{1361, 2113, 3329, 4787};
    constexpr std::array<int, 4> DelaysRight{1483, 2267, 3557, 5021};
    constexpr std::array<double, 4> Gains{0.42, 0.33, 0.24, 0.16};
    constexpr double Feedback = 0.32;
    constexpr double Ceiling = 0.92;
    // The wet lines only ever look back by the longest delay: a short ring is enough and stays
    // in cache, where full-length history would cost megabytes per clip at start-up.
    constexpr size_t History = 8192;
    constexpr size_t Mask = History - 1;
    static_assert(History > 5021);

    const size_t n = mono.size();
    std::vector<float> wetLeft(History, 0.0f);
    std::vector<float> wetRight(History, 0.0f);
    std::vector<float> out(2 * n);
    const double dryGain = 1.0 - 0.35 * wet;
    double peak = 0.0001;
    for (size_t i = 0; i < n; ++i) {
        double left = 0.0;
        double right = 0.0;
        if (i >= static_cast<size_t>(DelaysRight[3])) { // every tap reaches back into the clip
            for (size_t j = 0; j < Gains.size(); ++j) {
                const size_t kl = i - DelaysLeft[j];
                const size_t kr = i - DelaysRight[j];
                left += Gains[j] * (mono[kl] + Feedback * wetLeft[kl & Mask]);
                right += Gains[j] * (mono[kr] + Feedback * wetRight[kr & Mask]);
            }
        } else {
            for (size_t j = 0; j < Gains.size(); ++j) {
                // Taps that would reach before the start contribute nothing: no pre-roll, no tail.
                if (i >= static_cast<size_t>(DelaysLeft[j])) {
                    const size_t k = i - DelaysLeft[j];
                    left += Gains[j] * (mono[k] + Feedback * wetLeft[k & Mask]);
                }
                if (i >= static_cast<size_t>(DelaysRight[j])) {
                    const size_t k = i - DelaysRight[j];
                    right += Gains[j] * (mono[k] + Feedback * wetRight[k & Mask]);
                }
            }
        }
        wetLeft[i & Mask] = static_cast<float>(left);
        wetRight[i & Mask] = static_cast<float>(right);
        const double dry = mono[i] * dryGain;
        const float l = static_cast<float>(dry + wet * left);
        const float r = static_cast<float>(dry + wet * right);
        out[2 * i] = l;
        out[2 * i + 1] = r;
        peak = std::max({peak, static_cast<double>(std::fabs(l)), static_cast<double>(std::fabs(r))});
    }
    // Loud clips are brought down to the ceiling (the loudest sample lands on 0.92 exactly);
    // quiet ones keep their level.
    if (peak > Ceiling) {
        const double scale = Ceiling / peak;
        for (float& v : out) {
            v = static_cast<float>(v * scale);
        }
    }
    return out;
}

} // namespace Qiluan::Audio::Voices

#include "tools/compose/Measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace Qiluan::Tools {

namespace {

struct Biquad {
    double B0, B1, B2, A1, A2;
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    double Run(double x) {
        const double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
        X2 = X1;
        X1 = x;
        Y2 = Y1;
        Y1 = y;
        return y;
    }
};

// The two K-weighting stages of BS.1770 for any rate (the standard's 48 kHz filter re-derived
// through the bilinear transform).
Biquad HighShelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad HighPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

} // namespace

double IntegratedLoudness(const std::vector<float>& stereo, int rate) {
    const size_t frames = stereo.size() / 2;
    std::vector<double> power(frames);
    for (int c = 0; c < 2; ++c) {
        Biquad shelf = HighShelf(rate);
        Biquad pass = HighPass(rate);
        for (size_t i = 0; i < frames; ++i) {
            const double y = pass.Run(shelf.Run(stereo[2 * i + c]));
            power[i] += y * y;
        }
    }
    const size_t block = static_cast<size_t>(0.4 * rate);
    const size_t hop = block / 4;
    std::vector<double> blocks;
    for (size_t start = 0; start + block <= frames; start += hop) {
        double sum = 0;
        for (size_t i = start; i < start + block; ++i) {
            sum += power[i];
        }
        blocks.push_back(sum / static_cast<double>(block));
    }
    auto lufs = [](double meanPower) {
        return -0.691 + 10.0 * std::log10(meanPower);
    };
    auto gatedMean = [&](double threshold) {
        double sum = 0;
        size_t count = 0;
        for (double z : blocks) {
            if (z > 0 && lufs(z) > threshold) {
                sum += z;
                ++count;
            }
        }
        return count > 0 ? sum / static_cast<double>(count) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) {
        return -INFINITY;
    }
    const double relative = gatedMean(lufs(absolute) - 10.0);
    return relative > 0 ? lufs(relative) : -INFINITY;
}

double SamplePeak(const std::vector<float>& stereo) {
    double peak = 0;
    for (float v : stereo) {
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    }
    return peak;
}

double TruePeakDb(const std::vector<float>& stereo) {
    constexpr int Factor = 4;
    constexpr int Half = 12; // taps each side, per phase
    // Hann-windowed sinc, one filter per fractional phase.
    std::vector<std::vector<double>> phases(Factor);
    for (int p = 0; p < Factor; ++p) {
        const double frac = static_cast<double>(p) / Factor;
        for (int k = -Half + 1; k <= Half; ++k) {
            const double x = k - frac;
            const double sinc =
                std::fabs(x) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / Half);
            phases[p].push_back(sinc * window);
        }
    }
    const long frames = static_cast<long>(stereo.size() / 2);
    double peak = 0;
    for (int c = 0; c < 2; ++c) {
        for (long i = 0; i < frames; ++i) {
            for (int p = 0; p < Factor; ++p) {
                double acc = 0;
                int tap = 0;
                for (int k = -Half + 1; k <= Half; ++k, ++tap) {
                    // The loop is periodic: its neighbours across the seam are its other end.
                    const long j = ((i + k) % frames + frames) % frames;
                    acc += phases[p][tap] * stereo[2 * j + c];
                }
                peak = std::max(peak, std::fabs(acc));
            }
        }
    }
    return 20.0 * std::log10(std::max(peak, 1e-12));
}

SeamReport MeasureSeam(const std::vector<float>& stereo, int rate) {
    SeamReport r;
    const size_t frames = stereo.size() / 2;
    if (frames < 2) {
        return r;
    }
    for (int c = 0; c < 2; ++c) {
        r.SeamJump =
            std::max(r.SeamJump, static_cast<double>(std::fabs(stereo[c] - stereo[2 * (frames - 1) + c])));
    }
    std::vector<float> jumps(frames - 1);
    for (size_t i = 1; i < frames; ++i) {
        jumps[i - 1] = std::max(std::fabs(stereo[2 * i] - stereo[2 * i - 2]),
                                std::fabs(stereo[2 * i + 1] - stereo[2 * i - 1]));
    }
    const size_t q = static_cast<size_t>(0.999 * static_cast<double>(jumps.size()));
    std::nth_element(jumps.begin(), jumps.begin() + q, jumps.end());
    r.TypicalJump99_9 = jumps[q];
    const size_t half = std::min(frames / 2, static_cast<size_t>(rate / 20));
    double head = 0, tail = 0;
    for (size_t i = 0; i < half; ++i) {
        head += stereo[2 * i] * stereo[2 * i] + stereo[2 * i + 1] * stereo[2 * i + 1];
        const size_t j = frames - half + i;
        tail += stereo[2 * j] * stereo[2 * j] + stereo[2 * j + 1] * stereo[2 * j + 1];
    }
    r.LevelStepDb = 10.0 * std::log10(std::max(head, 1e-12) / std::max(tail, 1e-12));
    return r;
}

namespace {

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (size_t j = 0; j < len / 2; ++j) {
                const auto u = a[i + j];
                const auto v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

} // namespace

Engine::Image Spectrogram(const std::vector<float>& stereo, int rate, int width, int height) {
    constexpr size_t N = 4096;
    const size_t frames = stereo.size() / 2;
    Engine::Image img;
    img.Width = width;
    img.Height = height;
    img.Pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    std::vector<std::complex<double>> buf(N);
    for (int x = 0; x < width; ++x) {
        const size_t center = frames * static_cast<size_t>(x) / static_cast<size_t>(width);
        for (size_t k = 0; k < N; ++k) {
            const size_t i = (center + k) % frames;
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / (N - 1));
            buf[k] = w * 0.5 * (stereo[2 * i] + stereo[2 * i + 1]);
        }
        Fft(buf);
        for (int y = 0; y < height; ++y) {
            const double t = 1.0 - static_cast<double>(y) / (height - 1);
            const double hz = 40.0 * std::pow(16000.0 / 40.0, t);
            const size_t bin = std::min(N / 2 - 1, static_cast<size_t>(hz * N / rate));
            const double db = 20.0 * std::log10(std::abs(buf[bin]) / (N / 4.0) + 1e-9);
            const double v = std::clamp((db + 90.0) / 80.0, 0.0, 1.0);
            uint8_t* px = img.Pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            // Dark violet through red to pale yellow.
            px[0] = static_cast<uint8_t>(255 * std::clamp(1.6 * v, 0.0, 1.0));
            px[1] = static_cast<uint8_t>(255 * std::clamp(1.8 * v - 0.7, 0.0, 1.0));
            px[2] = static_cast<uint8_t>(
                255 * std::clamp(0.35 + 0.5 * std::sin(std::numbers::pi * v) - 0.3 * v, 0.0, 1.0));
        }
    }
    return img;
}

} // namespace Qiluan::Tools

/*
 * Reduces an interleaved stereo buffer to a handful of level and click figures and prints them as
 * fixed-width rows. Measure gathers peak, energy and sample-to-sample jumps in one pass, then
 * derives the rest. The header and the row format must change together, or the columns stop lining
 * up.
 */
#include "ClipStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Qiluan::SfxDump {

ClipStats Measure(std::span<const float> x, int sampleRate) {
    ClipStats s;
    s.Frames = static_cast<int64_t>(x.size() / 2);
    s.Seconds = sampleRate > 0 ? static_cast<double>(s.Frames) / sampleRate : 0.0;
    if (s.Frames == 0) {
        return s;
    }
    double sumSquares = 0.0;
    std::vector<float> steps;
    steps.reserve(x.size());
    // Two milliseconds in frames, 88 at 44100 Hz, and at least one at very low rates.
    const int64_t onsetFrames = std::max<int64_t>(1, sampleRate / 500);
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = x[i];
        if (!std::isfinite(v)) {
            ++s.NonFinite;
            continue;
        }
        s.Peak = std::max(s.Peak, std::fabs(v));
        sumSquares += v * v;
        // Two samples back is the same channel in the previous frame. A jump is skipped if either
        // end is non-finite.
        if (i >= 2 && std::isfinite(x[i - 2])) {
            const double step = std::fabs(v - x[i - 2]);
            steps.push_back(static_cast<float>(step));
            if (static_cast<int64_t>(i / 2) < onsetFrames) {
                s.OnsetStep = std::max(s.OnsetStep, step);
            }
        }
    }
    // The floor of 1e-20 keeps silence away from log10(0) and reports it as -200 dB.
    s.RmsDb = 10.0 * std::log10(std::max(sumSquares / static_cast<double>(x.size()), 1e-20));
    s.FirstSample = std::max(std::fabs(x[0]), std::fabs(x[1]));
    s.LastSample = std::max(std::fabs(x[x.size() - 2]), std::fabs(x[x.size() - 1]));
    s.LoopSeam = std::max(std::fabs(x[0] - x[x.size() - 2]), std::fabs(x[1] - x[x.size() - 1]));
    if (!steps.empty()) {
        // Only the element at this rank is needed, so nth_element avoids a full sort. With 200
        // jumps the index is 198, and it always stays below the size.
        const size_t at = steps.size() * 99 / 100;
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end());
        s.TypicalStep = steps[at];
    }
    return s;
}

std::string StatsHeader() {
    return "clip                                   frames   seconds   peak   rms dBFS  nonfinite  |x0|    "
           "onset-step  p99-step  |xEnd|   loop-seam";
}

std::string FormatStats(const std::string& name, const ClipStats& s) {
    char line[320];
    std::snprintf(line, sizeof line,
                  "%-36s %8lld  %7.4f  %6.4f  %7.2f  %9lld  %6.4f  %9.4f  %8.4f  %6.4f  %8.4f", name.c_str(),
                  static_cast<long long>(s.Frames), s.Seconds, s.Peak, s.RmsDb,
                  static_cast<long long>(s.NonFinite), s.FirstSample, s.OnsetStep, s.TypicalStep,
                  s.LastSample, s.LoopSeam);
    return line;
}

} // namespace Qiluan::SfxDump

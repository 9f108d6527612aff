// Listening-proxy figures of a rendered sound: level, loudness, clicks and broken samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Qiluan::SfxDump {

struct ClipStats {
    int64_t Frames = 0;
    double Seconds = 0.0;
    double Peak = 0.0;        // largest |sample|
    double RmsDb = -200.0;    // RMS over both channels, dBFS
    int64_t NonFinite = 0;    // NaN or Inf samples
    double FirstSample = 0.0; // |first frame|: a click if far from zero
    double OnsetStep = 0.0;   // largest sample-to-sample jump in the first 2 ms
    double TypicalStep = 0.0; // 99th percentile of the jumps over the whole clip
    double LastSample = 0.0;  // |last frame|: a clip that ends loud ends with a click
    double LoopSeam = 0.0;    // jump from the last frame back to the first (for looped clips)
};

ClipStats Measure(std::span<const float> interleavedStereo, int sampleRate);
std::string StatsHeader();
std::string FormatStats(const std::string& name, const ClipStats& stats);

} // namespace Qiluan::SfxDump

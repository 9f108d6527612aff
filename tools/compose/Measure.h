// Listening by numbers: integrated loudness (ITU-R BS.1770 K-weighting and gating), true peak (4x
// oversampled), how smoothly a loop runs through its seam, and a spectrogram picture.
#pragma once

#include "engine/Image.h"

#include <vector>

namespace Qiluan::Tools {

// Integrated loudness of interleaved stereo in LUFS (-inf for silence).
double IntegratedLoudness(const std::vector<float>& stereo, int rate);
// Largest inter-sample peak in dBTP, from a 4x windowed-sinc upsampling.
double TruePeakDb(const std::vector<float>& stereo);
double SamplePeak(const std::vector<float>& stereo);

struct SeamReport {
    double SeamJump = 0;        // |last frame - first frame|, largest channel
    double TypicalJump99_9 = 0; // 99.9th percentile of |frame - previous frame| inside the track
    double LevelStepDb = 0;     // RMS of the first 50 ms against the last 50 ms
};
SeamReport MeasureSeam(const std::vector<float>& stereo, int rate);

// Log-frequency spectrogram (40 Hz .. 16 kHz, 80 dB range), time left to right.
Engine::Image Spectrogram(const std::vector<float>& stereo, int rate, int width, int height);

} // namespace Qiluan::Tools

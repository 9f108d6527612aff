/*
 * Keeps a stereo signal under a ceiling with one gain shared by both channels, which Process
 * carries from frame to frame and from call to call.
 */
#include "engine/audio/AudioLimiter.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Engine {

AudioLimiter::AudioLimiter(float ceiling, float releaseSeconds)
    : _ceiling(ceiling), _releaseSeconds(releaseSeconds) {
    SetSampleRate(48000);
}

void AudioLimiter::SetSampleRate(int sampleRate) {
    const double rate = sampleRate > 0 ? sampleRate : 48000;
    // Share of the missing gain regained per frame: 0.08 s at 48000 Hz gives about 0.00026.
    _releaseCoefficient =
        static_cast<float>(1.0 - std::exp(-1.0 / (static_cast<double>(_releaseSeconds) * rate)));
}

void AudioLimiter::Process(float* interleavedStereo, int frames) {
    for (int f = 0; f < frames; ++f) {
        float& left = interleavedStereo[2 * f];
        float& right = interleavedStereo[2 * f + 1];
        if (!std::isfinite(left) || !std::isfinite(right)) {
            left = 0.0f;
            right = 0.0f;
        }
        // Recover towards unity first, then clamp so this very frame cannot exceed the ceiling.
        _gain += (1.0f - _gain) * _releaseCoefficient;
        const float peak = std::max(std::fabs(left), std::fabs(right));
        if (peak * _gain > _ceiling) {
            // Drops the gain at once: a peak of 1.78 under a ceiling of 0.89 gives 0.5.
            _gain = _ceiling / peak;
        }
        left = std::clamp(left * _gain, -_ceiling, _ceiling);
        right = std::clamp(right * _gain, -_ceiling, _ceiling);
    }
}

} // namespace Qiluan::Engine

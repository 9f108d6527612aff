// Stereo-linked peak limiter on the master mix: overlapping effects over music can sum past
// full scale, and a hard clip there crackles. Reduces gain instantly, recovers smoothly.
#pragma once

namespace Qiluan::Engine {

class AudioLimiter {
public:
    // ceiling: the largest magnitude the output may reach; releaseSeconds: time to recover ~63 %.
    explicit AudioLimiter(float ceiling = 0.89f, float releaseSeconds = 0.08f);

    void SetSampleRate(int sampleRate);
    // Limits interleaved stereo frames in place. Non-finite samples become silence.
    void Process(float* interleavedStereo, int frames);
    float CurrentGain() const { return _gain; }
    float Ceiling() const { return _ceiling; }

private:
    float _ceiling;
    float _releaseSeconds;
    float _releaseCoefficient = 0.0f;
    float _gain = 1.0f;
};

} // namespace Qiluan::Engine

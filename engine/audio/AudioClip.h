// A decoded sound: interleaved float samples with a name, a channel count and a rate.
// Clips are shared between the main thread and the mixer through immutable handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qiluan::Engine {

class AudioStream;

struct AudioClip {
    std::string Name;
    int32_t FrameCount = 0;
    int32_t Channels = 2;
    int32_t SampleRate = 44100;
    // Streamed clips (music) carry no samples: the mixer pulls them from Stream while they play.
    bool Streamed = false;
    std::vector<float> Samples; // FrameCount * Channels values, interleaved (empty when streamed)
    std::shared_ptr<AudioStream> Stream;

    double DurationSeconds() const {
        return SampleRate > 0 ? static_cast<double>(FrameCount) / SampleRate : 0.0;
    }
};

// Shared, immutable clip. The mixer keeps a playing clip alive until its voice ends,
// so the owner may drop its handle at any time without cutting the sound or dangling.
using AudioClipHandle = std::shared_ptr<const AudioClip>;

// True when the clip can be mixed: 1 or 2 channels, a positive rate, at least one frame,
// and exactly FrameCount * Channels samples (or, streamed, a stream of the same shape).
bool IsPlayableClip(const AudioClip& clip);

// Builds a clip from interleaved samples; the frame count follows from the sample count.
AudioClip MakeAudioClip(std::string name, int32_t channels, int32_t sampleRate,
                        std::vector<float> interleaved);

inline AudioClipHandle ShareClip(AudioClip clip) {
    return std::make_shared<const AudioClip>(std::move(clip));
}

} // namespace Qiluan::Engine

#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioStream.h"

namespace Qiluan::Engine {

bool IsPlayableClip(const AudioClip& clip) {
    if (clip.Channels < 1 || clip.Channels > 2 || clip.SampleRate <= 0 || clip.FrameCount <= 0) {
        return false;
    }
    if (clip.Streamed) {
        return clip.Stream != nullptr && clip.Stream->Channels() == clip.Channels &&
               clip.Stream->SampleRate() == clip.SampleRate && clip.Samples.empty();
    }
    return clip.Samples.size() == static_cast<size_t>(clip.FrameCount) * static_cast<size_t>(clip.Channels);
}

AudioClip MakeAudioClip(std::string name, int32_t channels, int32_t sampleRate,
                        std::vector<float> interleaved) {
    AudioClip clip;
    clip.Name = std::move(name);
    clip.Channels = channels;
    clip.SampleRate = sampleRate;
    // The division drops a partial frame: 5 samples in stereo give 2 frames, and IsPlayableClip
    // then refuses the clip because 5 is not 4.
    clip.FrameCount =
        channels > 0 ? static_cast<int32_t>(interleaved.size() / static_cast<size_t>(channels)) : 0;
    clip.Samples = std::move(interleaved);
    return clip;
}

} // namespace Qiluan::Engine

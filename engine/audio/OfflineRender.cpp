/*
 * Drives a mixer by hand on the calling thread, which takes the roles of both main and audio
 * thread, so no device may be draining the same mixer meanwhile. Each pass runs the caller's step,
 * then Collect, then Render for one block. The WAV variant holds the whole mix in memory before
 * writing it as 16-bit stereo.
 */
#include "engine/audio/OfflineRender.h"

#include <algorithm>

namespace Qiluan::Engine {

std::vector<float> RenderOffline(AudioMixer& mixer, double seconds, int blockFrames,
                                 const OfflineRenderStep& beforeBlock) {
    const int rate = mixer.OutputRate();
    const int64_t total = seconds > 0.0 ? static_cast<int64_t>(seconds * rate) : 0;
    // At least one frame per pass, or the loop would never advance.
    const int block = std::max(blockFrames, 1);
    std::vector<float> out(static_cast<size_t>(total) * 2);
    for (int64_t done = 0; done < total;) {
        if (beforeBlock) {
            beforeBlock(static_cast<double>(done) / rate);
        }
        mixer.Collect();
        // The last block may be shorter: 2500 frames in blocks of 1024 give 1024, 1024 and 452.
        const int frames = static_cast<int>(std::min<int64_t>(block, total - done));
        mixer.Render(out.data() + done * 2, frames);
        done += frames;
    }
    mixer.Collect();
    return out;
}

bool RenderOfflineToWav(AudioMixer& mixer, double seconds, const std::string& path, int blockFrames,
                        const OfflineRenderStep& beforeBlock, std::string* error) {
    const std::vector<float> mix = RenderOffline(mixer, seconds, blockFrames, beforeBlock);
    return WriteWavFile(path, mix.data(), static_cast<int64_t>(mix.size() / 2), 2, mixer.OutputRate(),
                        WavSampleFormat::Pcm16, error);
}

} // namespace Qiluan::Engine

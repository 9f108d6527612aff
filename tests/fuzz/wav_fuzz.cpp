// WAV clips: any bytes decode to a sound of finite samples in range of what a file can hold, or are
// refused with a reason.
#include "engine/audio/AudioFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

using namespace Qiluan::Engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto clip = DecodeWav(std::span<const uint8_t>(data, size), "fuzz", &error);
    if (!clip) {
        if (error.empty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    if (clip->Channels < 1 || clip->SampleRate <= 0 ||
        clip->Samples.size() != static_cast<size_t>(clip->FrameCount) * static_cast<size_t>(clip->Channels)) {
        std::abort();
    }
    for (const float s : clip->Samples) {
        if (!std::isfinite(s)) {
            std::abort();
        }
    }
    return 0;
}

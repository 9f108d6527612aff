// OGG Vorbis clips (the music): any bytes decode to a sound of finite samples or are refused with a reason.
#include "engine/audio/AudioFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

using namespace Qiluan::Engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto clip = DecodeOggVorbis(std::span<const uint8_t>(data, size), "fuzz", &error);
    if (!clip) {
        if (error.empty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    for (const float s : clip->Samples) {
        if (!std::isfinite(s)) {
            std::abort();
        }
    }
    return 0;
}

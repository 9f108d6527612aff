// The one translation unit that holds stb_vorbis's implementation.
#include "engine/audio/AudioFile.h"

#include <cstdlib>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#include <stb_vorbis.h>
#pragma GCC diagnostic pop

namespace Qiluan::Engine {

// Decodes the whole stream in one call, then converts its 16-bit samples to the float layout
// MakeAudioClip takes. Every failure returns nullopt, with a message only if the caller passed an
// error string.
std::optional<AudioClip> DecodeOggVorbis(std::span<const uint8_t> bytes, std::string name,
                                         std::string* error) {
    // stb_vorbis takes the length as an int, so larger inputs are refused before the cast below
    // could change their size.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        if (error != nullptr) {
            *error = "empty or oversized OGG data";
        }
        return std::nullopt;
    }
    int channels = 0;
    int rate = 0;
    short* decoded = nullptr;
    const int frames =
        stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &decoded);
    // RAII for the malloc'd buffer stb hands back.
    std::unique_ptr<short, decltype(&std::free)> owner(decoded, &std::free);
    // A failed decode gives a negative frame count. The buffer already has its owner here, so this
    // early return frees it too, and a null pointer is harmless to free.
    if (frames <= 0 || decoded == nullptr || channels < 1 || rate <= 0) {
        if (error != nullptr) {
            *error = "not a decodable OGG Vorbis stream";
        }
        return std::nullopt;
    }
    // Surround streams keep their front pair; the mixer is stereo.
    const int kept = channels >= 2 ? 2 : 1;
    // The decoder's result counts samples per channel, so the total is that count times the
    // channels kept.
    std::vector<float> samples(static_cast<size_t>(frames) * kept);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < kept; ++c) {
            // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
            samples[static_cast<size_t>(f) * kept + c] =
                decoded[static_cast<size_t>(f) * channels + c] / 32768.0f;
        }
    }
    return MakeAudioClip(std::move(name), kept, rate, std::move(samples));
}

} // namespace Qiluan::Engine

// The one translation unit that holds stb_vorbis's implementation.
#include "engine/audio/AudioFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The second packet of the stream (the comment header), put together from its pages' segments; nullopt
// when the stream ends before the packet does.
std::optional<std::vector<uint8_t>> SecondPacket(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> packet;
    int packetIndex = 0;
    size_t pos = 0;
    while (pos + 27 <= bytes.size() && std::memcmp(bytes.data() + pos, "OggS", 4) == 0) {
        const size_t segments = bytes[pos + 26];
        const size_t table = pos + 27;
        if (table + segments > bytes.size()) {
            return std::nullopt;
        }
        size_t data = table + segments;
        for (size_t k = 0; k < segments; ++k) {
            const size_t lacing = bytes[table + k];
            if (data + lacing > bytes.size()) {
                return std::nullopt;
            }
            if (packetIndex == 1) {
                packet.insert(packet.end(), bytes.begin() + static_cast<ptrdiff_t>(data),
                              bytes.begin() + static_cast<ptrdiff_t>(data + lacing));
            }
            data += lacing;
            if (lacing < 255 && ++packetIndex == 2) {
                return packet;
            }
        }
        pos = data;
    }
    return std::nullopt;
}

// stb_vorbis trusts the comment header's lengths: a count or a length beyond the packet makes it allocate
// what it cannot, read through a null list, or write past a buffer (all found by fuzzing). Every length is
// checked against the packet here, before stb sees the stream.
bool CommentHeaderFits(std::span<const uint8_t> bytes) {
    const auto packet = SecondPacket(bytes);
    if (!packet) {
        return false;
    }
    static constexpr uint8_t Tag[] = {0x03, 'v', 'o', 'r', 'b', 'i', 's'};
    const std::vector<uint8_t>& p = *packet;
    if (p.size() < sizeof Tag || std::memcmp(p.data(), Tag, sizeof Tag) != 0) {
        return true; // not a comment header: stb refuses the stream itself
    }
    size_t pos = sizeof Tag;
    auto take = [&](uint64_t& value) {
        if (pos + 4 > p.size()) {
            return false;
        }
        value = ReadU32(p.data() + pos);
        pos += 4;
        return true;
    };
    uint64_t vendor = 0, comments = 0;
    if (!take(vendor) || vendor > p.size() - pos) {
        return false;
    }
    pos += static_cast<size_t>(vendor);
    if (!take(comments) || comments > (p.size() - pos) / 4) {
        return false;
    }
    for (uint64_t c = 0; c < comments; ++c) {
        uint64_t length = 0;
        if (!take(length) || length > p.size() - pos) {
            return false;
        }
        pos += static_cast<size_t>(length);
    }
    return true;
}

} // namespace

std::optional<AudioClip> DecodeOggVorbis(std::span<const uint8_t> bytes, std::string name,
                                         std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        if (error != nullptr) {
            *error = "empty or oversized OGG data";
        }
        return std::nullopt;
    }
    if (!CommentHeaderFits(bytes)) {
        if (error != nullptr) {
            *error = "damaged OGG Vorbis comment header";
        }
        return std::nullopt;
    }
    // stb_vorbis leaks a table when a damaged header fails part-way (found by fuzzing), so it works inside
    // a buffer of ours instead of the heap: whatever it leaves behind goes with the buffer. The first size
    // holds the comments (checked above to fit the stream); a buffer too small for the later tables is
    // retried larger.
    std::vector<char> arena;
    stb_vorbis* vorbis = nullptr;
    int openError = VORBIS__no_error;
    for (size_t arenaBytes = (size_t{256} << 10) + 4 * bytes.size(); arenaBytes <= (size_t{256} << 20);
         arenaBytes *= 4) {
        arena.assign(arenaBytes, 0);
        const stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &openError, &alloc);
        if (vorbis != nullptr || openError != VORBIS_outofmem) {
            break;
        }
    }
    // The decoder lives in the arena; closing it only releases what it asked of the arena.
    std::unique_ptr<stb_vorbis, decltype(&stb_vorbis_close)> decoder(vorbis, &stb_vorbis_close);
    const int channels = vorbis != nullptr ? vorbis->channels : 0;
    const int rate = vorbis != nullptr ? static_cast<int>(vorbis->sample_rate) : 0;
    // Frame by frame, as stb_vorbis_decode_memory does, so the samples are the same as before.
    std::vector<short> decoded;
    int frames = 0;
    if (channels >= 1) {
        std::vector<short> block(static_cast<size_t>(channels) * 4096);
        for (;;) {
            const int n = stb_vorbis_get_frame_short_interleaved(vorbis, channels, block.data(),
                                                                 static_cast<int>(block.size()));
            if (n <= 0) {
                break;
            }
            decoded.insert(decoded.end(), block.begin(),
                           block.begin() + static_cast<ptrdiff_t>(n) * channels);
            frames += n;
            if (frames > INT32_MAX / 4 / channels) {
                break; // beyond any clip of this game
            }
        }
    }
    if (frames <= 0 || channels < 1 || rate <= 0) {
        if (error != nullptr) {
            *error = "not a decodable OGG Vorbis stream";
        }
        return std::nullopt;
    }
    // Surround streams keep their front pair; the mixer is stereo.
    const int kept = channels >= 2 ? 2 : 1;
    std::vector<float> samples(static_cast<size_t>(frames) * kept);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < kept; ++c) {
            samples[static_cast<size_t>(f) * kept + c] =
                decoded[static_cast<size_t>(f) * channels + c] / 32768.0f;
        }
    }
    return MakeAudioClip(std::move(name), kept, rate, std::move(samples));
}

} // namespace Qiluan::Engine

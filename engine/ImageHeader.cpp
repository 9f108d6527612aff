#include "engine/ImageHeader.h"

#include <cstring>

namespace Qiluan::Engine {

namespace {

uint32_t Be16(const uint8_t* p) {
    return (uint32_t{p[0]} << 8) | p[1];
}
uint32_t Be32(const uint8_t* p) {
    return (Be16(p) << 16) | Be16(p + 2);
}
uint32_t Le16(const uint8_t* p) {
    return (uint32_t{p[1]} << 8) | p[0];
}
uint32_t Le24(const uint8_t* p) {
    return (uint32_t{p[2]} << 16) | Le16(p);
}
uint32_t Le32(const uint8_t* p) {
    return (uint32_t{p[3]} << 24) | Le24(p);
}

std::optional<ImageSize> Sized(uint32_t w, uint32_t h) {
    // Above INT32_MAX the size cannot be an int; the caller's own bound is far below that anyway.
    if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) {
        return ImageSize{0x7FFFFFFF, 0x7FFFFFFF};
    }
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageSize> PngSize(const uint8_t* d, size_t n) {
    // Signature, then the IHDR chunk, which must come first: length, type, width, height.
    if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    return Sized(Be32(d + 16), Be32(d + 20));
}

std::optional<ImageSize> JpegSize(const uint8_t* d, size_t n) {
    // Walk the marker segments up to the first start-of-frame (the one the decoder sizes the picture by).
    size_t at = 2;
    while (at + 4 <= n) {
        if (d[at] != 0xFF) {
            return std::nullopt;
        }
        const uint8_t marker = d[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { // no length
            at += 2;
            continue;
        }
        const size_t length = Be16(d + at + 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > n) {
                return std::nullopt;
            }
            return Sized(Be16(d + at + 7), Be16(d + at + 5)); // height comes first
        }
        if (marker == 0xDA || marker == 0xD9 || length < 2) { // a scan or the end before any frame
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageSize> WebpSize(const uint8_t* d, size_t n) {
    if (n < 30) {
        return std::nullopt;
    }
    const uint8_t* chunk = d + 12;
    if (std::memcmp(chunk, "VP8X", 4) == 0) { // extended: the canvas size, minus one, in 24 bits each
        return Sized(Le24(chunk + 12) + 1, Le24(chunk + 15) + 1);
    }
    if (std::memcmp(chunk, "VP8L", 4) == 0) { // lossless: signature byte, then 14 bits each, minus one
        if (chunk[8] != 0x2F) {
            return std::nullopt;
        }
        const uint32_t bits = Le32(chunk + 9);
        return Sized((bits & 0x3FFFu) + 1, ((bits >> 14) & 0x3FFFu) + 1);
    }
    if (std::memcmp(chunk, "VP8 ", 4) == 0) { // lossy: key-frame start code, then 14 bits each
        const uint8_t* frame = chunk + 8;
        if (frame[3] != 0x9D || frame[4] != 0x01 || frame[5] != 0x2A) {
            return std::nullopt;
        }
        return Sized(Le16(frame + 6) & 0x3FFFu, Le16(frame + 8) & 0x3FFFu);
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> ReadImageHeaderSize(const uint8_t* data, size_t size) {
    if (data == nullptr) {
        return std::nullopt;
    }
    static constexpr uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, PngSignature, 8) == 0) {
        return PngSize(data, size);
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return JpegSize(data, size);
    }
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return WebpSize(data, size);
    }
    return std::nullopt;
}

} // namespace Qiluan::Engine

// Picture decoding in the browser build: WebP (every picture the game ships) through libwebp, built from
// Debian's source package. Other formats are refused with a reason; the caller falls back as for any
// undecodable picture.
#include "engine/Image.h"

#include <webp/decode.h>

#include <cstdint>
#include <cstring>

namespace Qiluan::Engine {

std::optional<Image> DecodeImage(const uint8_t* data, size_t size, std::string* error, RowOrder rows) {
    auto fail = [error](std::string message) -> std::optional<Image> {
        if (error != nullptr) {
            *error = std::move(message);
        }
        return std::nullopt;
    };
    if (data == nullptr || size == 0) {
        return fail("empty file");
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        return fail("file too large");
    }
    int width = 0, height = 0;
    if (!WebPGetInfo(data, size, &width, &height)) {
        static constexpr uint8_t Png[] = {0x89, 'P', 'N', 'G'};
        const bool pngOrJpeg = (size >= 4 && std::memcmp(data, Png, 4) == 0) ||
                               (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF);
        return fail(pngOrJpeg ? "the browser build decodes WebP pictures only"
                              : "not a PNG, JPEG or WebP picture");
    }
    if (width <= 0 || height <= 0 || width > MaxImageSide || height > MaxImageSide) {
        return fail("picture size out of range");
    }
    Image img;
    img.Width = width;
    img.Height = height;
    img.Pixels.resize(static_cast<size_t>(width) * height * 4);
    // Straight into our buffer, flipped while decoding when the GPU's row order is asked for.
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return fail("undecodable picture: damaged WebP data");
    }
    config.options.flip = rows == RowOrder::BottomUp ? 1 : 0;
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = img.Pixels.data();
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = img.Pixels.size();
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        return fail("undecodable picture: damaged WebP data");
    }
    return img;
}

} // namespace Qiluan::Engine

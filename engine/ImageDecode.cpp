// Picture decoding: WebP (every picture the game ships) straight through libwebp, into RGBA rows in the
// order asked, in one pass; PNG and JPEG through SDL2_image on libpng and libjpeg-turbo. All of them refuse
// damaged files instead of reading past their tables. (The browser build has its own,
// engine/web/WebImageDecode.cpp.)
#include "engine/Image.h"

#include "engine/ImageHeader.h"
#include "engine/ResourceFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <webp/decode.h>

#include <cstring>

namespace Qiluan::Engine {

namespace {

// libwebp writes RGBA (alpha 255 for an opaque picture) into our own buffer, flipping as it goes when the
// GPU's order is asked for: no intermediate RGB surface, no conversion, no copy.
bool DecodeWebpInto(const uint8_t* data, size_t size, RowOrder rows, Image& img) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return false;
    }
    config.options.flip = rows == RowOrder::BottomUp ? 1 : 0;
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = img.Pixels.data();
    config.output.u.RGBA.stride = img.Width * 4;
    config.output.u.RGBA.size = img.Pixels.size();
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK;
}

} // namespace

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
    RwopsHandle rw(SDL_RWFromConstMem(data, static_cast<int>(size)));
    if (!rw) {
        return fail(SDL_GetError());
    }
    // Only the three formats we ship are decoded; anything else SDL2_image could read is refused.
    if (!IMG_isPNG(rw.get()) && !IMG_isJPG(rw.get()) && !IMG_isWEBP(rw.get())) {
        return fail("not a PNG, JPEG or WebP picture");
    }
    // The decoders allocate what the header claims before reading a pixel: refuse a giant claim first.
    const std::optional<ImageSize> declared = ReadImageHeaderSize(data, size);
    if (!declared) {
        return fail("unreadable picture header");
    }
    if (declared->Width <= 0 || declared->Height <= 0 || declared->Width > MaxImageSide ||
        declared->Height > MaxImageSide) {
        return fail("picture size out of range");
    }
    int webpWidth = 0;
    int webpHeight = 0;
    if (IMG_isWEBP(rw.get()) && WebPGetInfo(data, size, &webpWidth, &webpHeight)) {
        if (webpWidth <= 0 || webpHeight <= 0 || webpWidth > MaxImageSide || webpHeight > MaxImageSide) {
            return fail("picture size out of range");
        }
        Image img;
        img.Width = webpWidth;
        img.Height = webpHeight;
        img.Pixels.resize(static_cast<size_t>(webpWidth) * webpHeight * 4);
        if (!DecodeWebpInto(data, size, rows, img)) {
            return fail("undecodable picture: damaged WebP data");
        }
        return img;
    }
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(IMG_Load_RW(rw.get(), 0),
                                                                     &SDL_FreeSurface);
    if (!surface) {
        return fail(std::string("undecodable picture: ") + IMG_GetError());
    }
    if (surface->w <= 0 || surface->h <= 0 || surface->w > MaxImageSide || surface->h > MaxImageSide) {
        return fail("picture size out of range");
    }
    // RGBA32 is R, G, B, A in memory order whatever the byte order of the machine.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    if (!rgba) {
        return fail(std::string("cannot convert picture: ") + SDL_GetError());
    }
    Image img;
    img.Width = rgba->w;
    img.Height = rgba->h;
    img.Pixels.resize(static_cast<size_t>(img.Width) * img.Height * 4);
    const size_t row = static_cast<size_t>(img.Width) * 4;
    if (SDL_LockSurface(rgba.get()) != 0) {
        return fail(SDL_GetError());
    }
    for (int y = 0; y < img.Height; ++y) {
        const int to = rows == RowOrder::BottomUp ? img.Height - 1 - y : y;
        std::memcpy(img.Pixels.data() + row * to, static_cast<const uint8_t*>(rgba->pixels) + rgba->pitch * y,
                    row);
    }
    SDL_UnlockSurface(rgba.get());
    return img;
}

} // namespace Qiluan::Engine

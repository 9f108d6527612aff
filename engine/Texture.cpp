/*
 * Holds RGBA8 pixels in main memory and guards how they are created and changed. The factories end
 * in a texture whose buffer is exactly width * height * 4 bytes, and the pixel methods rely on
 * that size for their offsets. Writes raise _version, which marks the pixels as changed for the
 * next upload. Reads and writes share one layout: row after row from row 0, four bytes per pixel.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <cstring>

namespace Qiluan::Engine {

namespace {
uint8_t ToByte(float v) {
    // Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

// Sizes below 1 become 1, so GetPixel has at least one pixel to clamp to. _pixels is declared
// after the sizes and is therefore built from the corrected values.
Texture::Texture(int width, int height, TextureOptions options)
    : _width(std::max(width, 1)), _height(std::max(height, 1)), _options(options),
      _pixels(static_cast<size_t>(_width) * _height * 4, 0) {}

std::shared_ptr<Texture> Texture::Create(int width, int height, TextureOptions options) {
    return std::make_shared<Texture>(width, height, options);
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                             TextureOptions options) {
    // The sign checks matter on their own: a width of 0 with an empty vector would pass the size
    // test.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        return nullptr;
    }
    // Made empty and handed the pixels, so a large picture is never held twice at load.
    auto t = std::make_shared<Texture>(0, 0, options);
    t->_width = width;
    t->_height = height;
    t->_pixels = std::move(rgba);
    return t;
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image, TextureOptions options) {
    // A picture whose pixel list does not match its size is refused before its rows are copied.
    if (image.Empty() || image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4u) {
        return nullptr;
    }
    return FromPixels(image.Width, image.Height, image.FlippedVertically().Pixels, options);
}

std::shared_ptr<Texture> Texture::White() {
    return FromPixels(1, 1, {255, 255, 255, 255});
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    uint8_t* p = _pixels.data() + (static_cast<size_t>(y) * _width + x) * 4;
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    ++_version;
}

Color Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    const uint8_t* p = _pixels.data() + (static_cast<size_t>(y) * _width + x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Texture::SetPixels(std::vector<uint8_t> rgba) {
    if (rgba.size() != _pixels.size()) {
        return false;
    }
    _pixels = std::move(rgba);
    ++_version;
    return true;
}

void Texture::SetRegion(int x, int y, int width, int height, const uint8_t* rgba) {
    if (!rgba) {
        return;
    }
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= _height) {
            continue;
        }
        for (int col = 0; col < width; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= _width) {
                continue;
            }
            // The source offset uses the full region width, so clipping drops pixels without
            // shifting the rest: at x = -1, source column 1 lands in texture column 0.
            std::memcpy(_pixels.data() + (static_cast<size_t>(ty) * _width + tx) * 4,
                        rgba + (static_cast<size_t>(row) * width + col) * 4, 4);
        }
    }
    ++_version;
}

} // namespace Qiluan::Engine

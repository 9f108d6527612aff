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

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file, std::string* error,
                                           TextureOptions options) {
    auto image = ReadImageFile(file, error, RowOrder::BottomUp);
    if (!image) {
        return nullptr;
    }
    auto texture = FromDecodedFile(std::move(*image), file, options);
    if (!texture && error != nullptr) {
        *error = "malformed pixels";
    }
    return texture;
}

std::shared_ptr<Texture> Texture::FromDecodedFile(Image bottomUp, std::filesystem::path file,
                                                  TextureOptions options) {
    auto texture = FromPixels(bottomUp.Width, bottomUp.Height, std::move(bottomUp.Pixels), options);
    if (texture) {
        texture->_sourceFile = std::move(file);
    }
    return texture;
}

const std::vector<uint8_t>& Texture::Pixels() const {
    if (_pixels.empty() && !_sourceFile.empty()) {
        auto image = ReadImageFile(_sourceFile, nullptr, RowOrder::BottomUp);
        if (image && image->Width == _width && image->Height == _height) {
            _pixels = std::move(image->Pixels);
        } else {
            // The file went or changed under us: a clear texture of the same size, kept from now on.
            _pixels.assign(static_cast<size_t>(_width) * _height * 4, 0);
            _sourceFile.clear();
        }
    }
    return _pixels;
}

void Texture::ReleasePixels() const {
    if (!_sourceFile.empty()) {
        std::vector<uint8_t>().swap(_pixels);
    }
}

void Texture::Unload() {
    if (_sourceFile.empty()) {
        return;
    }
    ReleasePixels();
    _gpu = {};
}

void Texture::TakeOwnershipOfPixels() {
    Pixels();
    _sourceFile.clear();
}

std::shared_ptr<Texture> Texture::White() {
    return FromPixels(1, 1, {255, 255, 255, 255});
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    TakeOwnershipOfPixels();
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
    const uint8_t* p = Pixels().data() + (static_cast<size_t>(y) * _width + x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Texture::SetPixels(std::vector<uint8_t> rgba) {
    if (rgba.size() != static_cast<size_t>(_width) * _height * 4) {
        return false;
    }
    _sourceFile.clear();
    _pixels = std::move(rgba);
    ++_version;
    return true;
}

void Texture::SetRegion(int x, int y, int width, int height, const uint8_t* rgba) {
    if (!rgba) {
        return;
    }
    TakeOwnershipOfPixels();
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
            std::memcpy(_pixels.data() + (static_cast<size_t>(ty) * _width + tx) * 4,
                        rgba + (static_cast<size_t>(row) * width + col) * 4, 4);
        }
    }
    ++_version;
}

} // namespace Qiluan::Engine

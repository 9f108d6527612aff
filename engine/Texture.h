// RGBA8 textures made from pixel arrays or picture files; the GPU copy is made by the renderer on first use.
#pragma once

#include "engine/GpuCache.h"
#include "engine/Image.h"
#include "engine/InstanceCounter.h"
#include "engine/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qiluan::Engine {

enum class TextureWrap { Clamp, Repeat };
enum class TextureFilter { Point, Bilinear };

struct TextureOptions {
    TextureWrap Wrap = TextureWrap::Clamp;
    TextureFilter Filter = TextureFilter::Bilinear;
    bool Mipmaps = false;
};

// Pixel rows run bottom to top (row 0 is v = 0), like texture coordinates; FromImage flips file pictures.
class Texture {
public:
    Texture(int width, int height, TextureOptions options = {});
    static std::shared_ptr<Texture> Create(int width, int height, TextureOptions options = {});
    // `rgba` must hold width * height * 4 bytes; a wrong size yields null.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                               TextureOptions options = {});
    static std::shared_ptr<Texture> FromImage(const Image& image, TextureOptions options = {});
    // A 1 × 1 white texture, what an untextured sprite samples.
    static std::shared_ptr<Texture> White();

    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    std::string Name;
    // Textures alive in the process (leak checks).
    static int64_t LiveCount() { return InstanceCounter<Texture>::Live(); }

    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Replaces all pixels (size must match; false otherwise) or a sub-rectangle (clipped to the texture).
    bool SetPixels(std::vector<uint8_t> rgba);
    void SetRegion(int x, int y, int width, int height, const uint8_t* rgba);
    // Marks the pixels changed so the next draw re-uploads them (SetPixels/SetRegion do this themselves).
    void Apply() { ++_version; }

    TextureOptions Options() const { return _options; }
    void SetWrap(TextureWrap wrap) {
        _options.Wrap = wrap;
        ++_version;
    }
    void SetFilter(TextureFilter filter) {
        _options.Filter = filter;
        ++_version;
    }
    void SetMipmaps(bool mipmaps) {
        _options.Mipmaps = mipmaps;
        ++_version;
    }

    uint64_t Version() const { return _version; }
    GpuCache& Gpu() const { return _gpu; }

private:
    InstanceCounter<Texture> _live;
    int _width;
    int _height;
    TextureOptions _options;
    std::vector<uint8_t> _pixels;
    uint64_t _version = 1;
    mutable GpuCache _gpu;
};

} // namespace Qiluan::Engine

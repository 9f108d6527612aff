// RGBA8 textures made from pixel arrays or picture files; the GPU copy is made by the renderer on first use.
// A texture read from a picture file keeps no CPU copy once the GPU has one: it reads the file again when
// its pixels are asked for (after a lost GL context, say).
#pragma once

#include "engine/GpuCache.h"
#include "engine/Image.h"
#include "engine/InstanceCounter.h"
#include "engine/Math.h"

#include <cstdint>
#include <filesystem>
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
    // Decodes a picture file straight into the texture's row order; null (with `error`) when unusable.
    static std::shared_ptr<Texture> FromFile(const std::filesystem::path& file, std::string* error = nullptr,
                                             TextureOptions options = {});
    // Pixels decoded bottom row first (ReadImageFile with RowOrder::BottomUp) from `file`, elsewhere.
    static std::shared_ptr<Texture> FromDecodedFile(Image bottomUp, std::filesystem::path file,
                                                    TextureOptions options = {});
    // A 1 × 1 white texture, what an untextured sprite samples.
    static std::shared_ptr<Texture> White();

    int Width() const { return _width; }
    int Height() const { return _height; }
    // The CPU pixels; a texture from a file whose copy was let go reads the file again (a file that has
    // gone meanwhile leaves it transparent).
    const std::vector<uint8_t>& Pixels() const;
    // Read from a picture file and not changed since: its CPU copy can be let go and made again.
    bool ReloadsFromFile() const { return !_sourceFile.empty(); }
    bool PixelsResident() const { return !_pixels.empty(); }
    // Lets go of the CPU copy of a texture from a file (the renderer does, once it has uploaded it); does
    // nothing to other textures. The copy is a cache of the file, hence const.
    void ReleasePixels() const;
    // Lets go of both copies, CPU and GPU, of a texture from a file: it costs nothing until it is drawn
    // again, when it reads its file again. Does nothing to other textures.
    void Unload();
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
    // Setting what a texture already has changes nothing (an upload again would read its file again).
    void SetWrap(TextureWrap wrap) {
        if (wrap != _options.Wrap) {
            _options.Wrap = wrap;
            ++_version;
        }
    }
    void SetFilter(TextureFilter filter) {
        if (filter != _options.Filter) {
            _options.Filter = filter;
            ++_version;
        }
    }
    void SetMipmaps(bool mipmaps) {
        if (mipmaps != _options.Mipmaps) {
            _options.Mipmaps = mipmaps;
            ++_version;
        }
    }

    uint64_t Version() const { return _version; }
    GpuCache& Gpu() const { return _gpu; }

private:
    // Edits make the pixels the texture's own: from then on they are kept.
    void TakeOwnershipOfPixels();

    InstanceCounter<Texture> _live;
    int _width;
    int _height;
    TextureOptions _options;
    mutable std::vector<uint8_t> _pixels;
    mutable std::filesystem::path _sourceFile; // empty: the pixels exist only here
    uint64_t _version = 1;
    mutable GpuCache _gpu;
};

} // namespace Qiluan::Engine

// An RGBA8 picture in file order (top row first), with PNG writing and PNG/JPEG/WebP reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Engine {

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels; // Width * Height * 4 bytes, rows top to bottom

    bool Empty() const { return Width <= 0 || Height <= 0; }
    const uint8_t* At(int x, int y) const { return Pixels.data() + (static_cast<size_t>(y) * Width + x) * 4; }
    // The same picture with its rows reversed (GL read-backs come bottom row first).
    Image FlippedVertically() const;
};

// Writes a PNG; false (with `error` set) when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error = nullptr);
// Row order of decoded pixels: file order (top row first), or the GPU's (bottom row first, as textures
// keep them), which the decoder writes directly so a picture is never copied to be flipped.
enum class RowOrder { TopDown, BottomUp };

// Largest width or height a decoded picture may have (a damaged header cannot ask for gigabytes).
inline constexpr int MaxImageSide = 8192;
// Reads PNG, JPEG or WebP (any channel count, converted to RGBA8); nullopt with `error` set when missing,
// not a regular file, too large or undecodable. The pixels come in `rows` order.
std::optional<Image> ReadImageFile(const std::filesystem::path& path, std::string* error = nullptr,
                                   RowOrder rows = RowOrder::TopDown);
std::optional<Image> DecodeImage(const uint8_t* data, size_t size, std::string* error = nullptr,
                                 RowOrder rows = RowOrder::TopDown);

// Per-channel comparison for golden images: fraction of pixels whose largest channel difference exceeds
// `channelTolerance` (0..255). Different sizes count as a total mismatch (1.0).
double ImageMismatchFraction(const Image& a, const Image& b, int channelTolerance);

} // namespace Qiluan::Engine

#include "engine/Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Qiluan::Engine {

namespace {

// Largest picture side taken: past every texture size a phone's GPU accepts, and it keeps a damaged header
// from asking for gigabytes before the pixels are found missing.
constexpr int MaxImageSide = 8192;

// The JPEG reader of the system's stb_image writes past its table when a Huffman table (DHT) declares
// more than 256 codes, and decodes with uninitialised memory when a scan names a table never defined; such
// files are refused here, before it sees them. Walks the marker segments, skipping entropy-coded data, so
// tables between the scans of progressive files are checked too.
bool JpegHuffmanTablesFit(const uint8_t* d, size_t n) {
    // The reader takes any run of 0xFF before the start marker, as before every marker.
    size_t i = 0;
    while (i < n && d[i] == 0xFF) {
        ++i;
    }
    if (i == 0 || i >= n || d[i] != 0xD8) {
        return true; // not a JPEG
    }
    ++i;
    bool defined[2][4] = {}; // [DC, AC][table id]
    while (i + 4 <= n) {
        const uint8_t marker = d[i + 1];
        if (d[i] != 0xFF || marker == 0xFF) {
            ++i; // scan data or fill bytes
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2; // stuffed byte, TEM, SOI and restart markers carry no length
            continue;
        }
        if (marker == 0xD9) {
            return true;
        }
        const size_t length = (static_cast<size_t>(d[i + 2]) << 8) | d[i + 3];
        if (marker == 0xC4) {
            // Tables follow one another inside the segment; the reader takes their counts as given, and
            // reads zeros past the end of the data.
            const size_t end = i + 2 + length;
            for (size_t p = i + 4; p < end && p < n;) {
                size_t codes = 0;
                for (size_t k = p + 1; k < p + 17 && k < n; ++k) {
                    codes += d[k];
                }
                if (codes > 256) {
                    return false;
                }
                const int tableClass = d[p] >> 4, id = d[p] & 15;
                if (tableClass <= 1 && id <= 3) {
                    defined[tableClass][id] = true;
                }
                p += 17 + codes;
            }
        } else if (marker == 0xDA && i + 4 < n) {
            // Start of scan: each component names its DC and AC tables. A DC scan (start 0) decodes with
            // the DC table, a progressive AC scan only with the AC one, a baseline scan with both.
            const size_t components = d[i + 4];
            const size_t spectral = i + 5 + 2 * components;
            if (spectral + 1 >= n) {
                return true; // truncated: the reader refuses it
            }
            const bool usesDc = d[spectral] == 0;
            const bool usesAc = d[spectral + 1] > 0;
            for (size_t k = 0; k < components; ++k) {
                const int tables = d[i + 6 + 2 * k];
                const int dc = tables >> 4, ac = tables & 15;
                if ((usesDc && dc <= 3 && !defined[0][dc]) || (usesAc && ac <= 3 && !defined[1][ac])) {
                    return false;
                }
            }
        }
        i += 2 + std::max<size_t>(length, 2);
    }
    return true;
}

// The PNG reader of stb_image grows its buffer to a data chunk's declared length before reading it, so a
// few damaged bytes could ask for gigabytes. Every chunk must fit in the bytes there are.
bool PngChunksFit(const uint8_t* d, size_t n) {
    static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 8 || std::memcmp(d, Signature, 8) != 0) {
        return true; // not a PNG
    }
    for (size_t i = 8; i + 8 <= n;) {
        const size_t length = (static_cast<size_t>(d[i]) << 24) | (static_cast<size_t>(d[i + 1]) << 16) |
                              (static_cast<size_t>(d[i + 2]) << 8) | d[i + 3];
        if (length > n - i - 8) {
            return false;
        }
        if (std::memcmp(d + i + 4, "IEND", 4) == 0) {
            return true;
        }
        i += 12 + length; // length, type, data, CRC
    }
    return true;
}

} // namespace

Image Image::FlippedVertically() const {
    Image out;
    out.Width = Width;
    out.Height = Height;
    out.Pixels.resize(Pixels.size());
    const size_t row = static_cast<size_t>(Width) * 4;
    for (int y = 0; y < Height; ++y) {
        std::memcpy(out.Pixels.data() + row * y, Pixels.data() + row * (Height - 1 - y), row);
    }
    return out;
}

bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error) {
    if (image.Empty() || image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 4) {
        if (error) {
            *error = "empty image";
        }
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    if (!stbi_write_png(path.string().c_str(), image.Width, image.Height, 4, image.Pixels.data(),
                        image.Width * 4)) {
        if (error) {
            *error = "cannot write " + path.string();
        }
        return false;
    }
    return true;
}

std::optional<Image> DecodeImage(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    int w = 0, h = 0, n = 0;
    // The table check comes first: reading the header alone already reads the tables before it.
    if (!JpegHuffmanTablesFit(data, size) || !PngChunksFit(data, size) ||
        !stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n) || w <= 0 || h <= 0 ||
        w > MaxImageSide || h > MaxImageSide) {
        return std::nullopt;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!pixels) {
        return std::nullopt;
    }
    Image img;
    img.Width = w;
    img.Height = h;
    img.Pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return img;
}

std::optional<Image> ReadImageFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeImage(bytes.data(), bytes.size());
}

double ImageMismatchFraction(const Image& a, const Image& b, int channelTolerance) {
    if (a.Width != b.Width || a.Height != b.Height || a.Empty() || a.Pixels.size() != b.Pixels.size()) {
        return 1.0;
    }
    size_t bad = 0;
    const size_t count = static_cast<size_t>(a.Width) * a.Height;
    for (size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(a.Pixels[i * 4 + c]) - int(b.Pixels[i * 4 + c])) > channelTolerance) {
                ++bad;
                break;
            }
        }
    }
    return static_cast<double>(bad) / static_cast<double>(count);
}

} // namespace Qiluan::Engine

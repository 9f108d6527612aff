#include "engine/Image.h"

#include "engine/BakedFiles.h"
#include "engine/ResourceFile.h"

// stb only writes (its writers are sound); reading is DecodeImage's (ImageDecode.cpp).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>

namespace Qiluan::Engine {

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
    // The writer relies on the given width, height and stride, so a pixel buffer of the wrong
    // length is refused before it can be read past its end.
    if (image.Empty() || image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 4) {
        if (error) {
            *error = "empty image";
        }
        return false;
    }
    // A failure to create the folder is not reported by itself; it shows up as the write failing
    // below.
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

std::optional<Image> ReadImageFile(const std::filesystem::path& path, std::string* error, RowOrder rows) {
    const auto bytes = ReadResourceBytes(path, MaxPictureFileBytes, error);
    if (!bytes) {
        return std::nullopt;
    }
    // A baked picture damaged mid-file may still decode, into garbled pixels: its manifest tells.
    if (std::string damage = CheckBakedBytes(path, *bytes); !damage.empty()) {
        if (error != nullptr) {
            *error = std::move(damage);
        }
        return std::nullopt;
    }
    return DecodeImage(bytes->data(), bytes->size(), error, rows);
}

double ImageMismatchFraction(const Image& a, const Image& b, int channelTolerance) {
    if (a.Width != b.Width || a.Height != b.Height || a.Empty() || a.Pixels.size() != b.Pixels.size()) {
        return 1.0;
    }
    size_t bad = 0;
    const size_t count = static_cast<size_t>(a.Width) * a.Height;
    for (size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            // A pixel counts once however many channels differ. With a tolerance of 2, a
            // difference of 2 passes and 3 fails; one bad pixel in a 10 by 10 image gives 0.01.
            if (std::abs(int(a.Pixels[i * 4 + c]) - int(b.Pixels[i * 4 + c])) > channelTolerance) {
                ++bad;
                break;
            }
        }
    }
    return static_cast<double>(bad) / static_cast<double>(count);
}

} // namespace Qiluan::Engine

// The pixel size a PNG, JPEG or WebP file declares, read from its header alone. The decoders allocate the
// whole picture from these numbers before reading a pixel, so a damaged or hostile header claiming
// gigapixels must be refused here, before any of them sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Qiluan::Engine {

struct ImageSize {
    int Width = 0;
    int Height = 0;
};

// Nothing when the bytes are none of the three formats or their header is cut short.
std::optional<ImageSize> ReadImageHeaderSize(const uint8_t* data, size_t size);

} // namespace Qiluan::Engine

// Pictures (PNG, JPEG): any bytes decode to a well-formed RGBA image or to nothing.
#include "engine/Image.h"

#include <cstdint>
#include <cstdlib>

using namespace Qiluan::Engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = DecodeImage(data, size);
    if (image && (image->Empty() || image->Pixels.size() != static_cast<size_t>(image->Width) *
                                                                static_cast<size_t>(image->Height) * 4)) {
        std::abort();
    }
    return 0;
}

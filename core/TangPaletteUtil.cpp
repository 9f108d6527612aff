#include "TangPaletteUtil.h"

#include <array>
#include <optional>

namespace Qiluan::Core {

namespace {

// Nullopt marks a non-hex character, which makes ParseHex drop the whole string rather than keep
// the digits read so far.
std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

} // namespace

Rgba TangPaletteUtil::ParseHex(std::string_view hex, Rgba fallback) {
    if (hex.size() < 2 || hex.front() != '#') {
        return fallback;
    }
    const std::string_view digits = hex.substr(1);
    const size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) {
        return fallback;
    }
    std::array<int, 8> d{};
    for (size_t i = 0; i < n; ++i) {
        const auto v = HexDigit(digits[i]);
        if (!v) {
            return fallback;
        }
        d[i] = *v;
    }
    // Short forms repeat each digit (#F80 == #FF8800); long forms pair them.
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1, so #RGB and #RRGGBB, which fill three channels, come out opaque.
    std::array<float, 4> c{0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < channels; ++i) {
        // Times 17 repeats the digit: F gives 255, 8 gives 136 (0x88).
        const int byte = shortForm ? d[i] * 17 : d[2 * i] * 16 + d[2 * i + 1];
        c[i] = static_cast<float>(byte) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

} // namespace Qiluan::Core

// Colour parsing for palette strings, as a plain value type (lattice-to-scene conversion lives in Int3.h).
#pragma once

#include <string_view>

namespace Qiluan::Core {

// Straight RGBA, each channel 0..1. Multiplying by a factor scales all four channels.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    friend constexpr Rgba operator*(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
    friend constexpr bool operator==(Rgba, Rgba) = default;
};

struct TangPaletteUtil {
    // Reads #RGB, #RGBA, #RRGGBB or #RRGGBBAA (either case); anything else, or empty, yields `fallback`.
    static Rgba ParseHex(std::string_view hex, Rgba fallback);
};

} // namespace Qiluan::Core

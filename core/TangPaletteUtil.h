// Colour parsing for palette strings and lattice-to-scene conversion, as plain value types.
#pragma once

#include "Int3.h"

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

// A scene-space vector (x right, y up, z forward), single precision.
struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    friend constexpr bool operator==(Float3, Float3) = default;
};

struct TangPaletteUtil {
    // Reads #RGB, #RGBA, #RRGGBB or #RRGGBBAA (either case); anything else, or empty, yields `fallback`.
    static Rgba ParseHex(std::string_view hex, Rgba fallback);
    static Float3 ToScene(Int3 v) {
        return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
    }
    // X -> (1,0,0), Z -> (0,0,1), anything else -> (0,1,0).
    static Float3 AxisToScene(AxisKind axis);
};

} // namespace Qiluan::Core

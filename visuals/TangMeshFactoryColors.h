// Colour helpers shared by the mesh builders: palette parsing with per-builder fallbacks and blends.
#pragma once

#include "core/LevelDefinition.h"
#include "core/TangPaletteUtil.h"
#include "visuals/TangMeshFactory.h"

#include <string>

namespace Qiluan::Visuals::MeshColors {

constexpr Color Rgb(float r, float g, float b) {
    return {r, g, b, 1.0f};
}

inline Color Lerp(const Color& a, const Color& b, float t) {
    return a + (b - a) * t;
}

// A palette string, or the fallback when it is missing or unreadable.
inline Color Parse(const std::string& hex, const Color& fallback) {
    const Core::Rgba c =
        Core::TangPaletteUtil::ParseHex(hex, {fallback.r, fallback.g, fallback.b, fallback.a});
    return {c.r, c.g, c.b, c.a};
}

// The five architecture colours of a palette: marble, vermilion, gold, eave teal and jade.
struct ArchColors {
    Color M;
    Color V;
    Color G;
    Color T;
    Color J;
};

// Fallbacks of the tile and substructure builders.
inline ArchColors ParseTileColors(const Core::PaletteDef& pal) {
    return {Parse(pal.MarbleTopHex, Rgb(0.96f, 0.92f, 0.85f)),
            Parse(pal.VermilionWallHex, Rgb(0.71f, 0.27f, 0.23f)),
            Parse(pal.GoldTrimHex, Rgb(0.92f, 0.74f, 0.38f)),
            Parse(pal.EaveTealHex, Rgb(0.18f, 0.48f, 0.45f)),
            Parse(pal.JadeAccentHex, Rgb(0.34f, 0.86f, 0.7f))};
}

} // namespace Qiluan::Visuals::MeshColors

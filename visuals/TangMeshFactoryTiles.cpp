/*
 * Builds the walkable tile mesh for a visual style as a stack of boxes coloured from the palette,
 * with bracket bands, discs or a keel for some styles. Every style has the same 1 by 1 top slab
 * ending at y = 0.5, so tiles of different styles line up. The theme changes the geometry only for
 * the bridge keel and a colour only for the pavilion brackets; elsewhere it affects just the mesh
 * name. AddDougongBand is also used by the square roof pavilion.
 */
#include "visuals/TangMeshFactory.h"

#include "visuals/TangMeshFactoryColors.h"

namespace Qiluan::Visuals {

using Core::ArchTheme;
using Core::TileVisualStyle;
using MeshColors::Lerp;

void TangMeshFactory::AddDougongBand(MeshBuilder& mb, float y, float offset, const Color& gold,
                                     const Color& accent) {
    const Color dark = accent * 0.7f;
    for (const float x : {-0.3f, 0.0f, 0.3f}) {
        mb.AddBox({x, y, -offset}, {0.11f, 0.09f, 0.1f}, gold, accent, dark, 0.88f, 0.82f, 0.66f);
        mb.AddBox({x, y, offset}, {0.11f, 0.09f, 0.1f}, gold, accent, dark, 0.88f, 0.82f, 0.66f);
        // On these two sides the loop value serves as z, and the 0.11 and 0.1 sizes trade places
        // so that the longer edge still runs along the wall.
        mb.AddBox({-offset, y, x}, {0.1f, 0.09f, 0.11f}, gold, accent, dark, 0.88f, 0.82f, 0.66f);
        mb.AddBox({offset, y, x}, {0.1f, 0.09f, 0.11f}, gold, accent, dark, 0.88f, 0.82f, 0.66f);
    }
}

Engine::MeshData TangMeshFactory::BuildPalaceTile(TileVisualStyle style, const Core::PaletteDef& pal,
                                                  ArchTheme theme) {
    // Bound by position, so the order of the names must match the fields of ArchColors.
    const auto [M, V, G, T, J] = MeshColors::ParseTileColors(pal);
    const std::string themeName = ThemeName(theme);
    MeshBuilder mb;

    switch (style) {
    case TileVisualStyle::LotusAltar:
        mb.AddBox({0, 0.43f, 0}, {1, 0.14f, 1}, M, G, V, 1, 0.98f, 0.88f);
        mb.AddBox({0, 0.28f, 0}, {1.1f, 0.14f, 1.1f}, G, G * 0.94f, T, 0.96f, 0.95f, 0.8f);
        AddDougongBand(mb, 0.17f, 0.54f, G, T);
        mb.AddBox({0, 0.05f, 0}, {0.94f, 0.3f, 0.94f}, T, T, V, 0.8f, 0.84f, 0.7f);
        mb.AddBox({0, -0.28f, 0}, {0.96f, 0.36f, 0.96f}, M, M * 0.92f, V * 0.6f, 0.86f, 0.9f, 0.74f);
        return std::move(mb).ToMesh("PalaceTile_Altar_" + themeName);

    case TileVisualStyle::SealDais:
        mb.AddBox({0, 0.43f, 0}, {1, 0.14f, 1}, M, M * 0.94f, G, 1, 0.98f, 0.88f);
        mb.AddBox({0, 0.29f, 0}, {0.94f, 0.12f, 0.94f}, G, G * 0.92f, T, 0.84f, 0.84f, 0.74f);
        mb.AddBox({0, 0.11f, 0}, {0.96f, 0.22f, 0.96f}, T, T, V, 0.86f, 0.86f, 0.74f);
        mb.AddBox({0, -0.18f, 0}, {0.84f, 0.36f, 0.84f}, V, V, V * 0.65f, 0.78f, 0.86f, 0.72f);
        return std::move(mb).ToMesh("PalaceTile_Seal_" + themeName);

    case TileVisualStyle::PavilionEave: {
        // White-jade brackets read better against the moon palace's pale walls than vermilion ones.
        const Color accent = theme == ArchTheme::GuanghanWhiteJade ? M : V;
        mb.AddBox({0, 0.43f, 0}, {1, 0.14f, 1}, M, M * 0.94f, V, 1, 0.98f, 0.88f);
        mb.AddBox({0, 0.31f, 0}, {1.06f, 0.09f, 1.06f}, G, G, G * 0.75f, 0.96f, 0.94f, 0.78f);
        mb.AddBox({0, 0.17f, 0}, {0.94f, 0.2f, 0.94f}, T, T, T * 0.65f, 0.8f, 0.84f, 0.7f);
        AddDougongBand(mb, 0.23f, 0.52f, G, accent);
        mb.AddBox({0, -0.14f, 0}, {0.86f, 0.42f, 0.86f}, V, V, V * 0.65f, 0.78f, 0.88f, 0.72f);
        mb.AddBox({0, -0.42f, 0}, {0.96f, 0.16f, 0.96f}, M * 0.94f, M * 0.9f, V * 0.65f, 0.88f, 0.9f, 0.76f);
        // A gold disc and a marble disc lying on the walking surface.
        mb.AddPrism({0, 0.506f, 0}, 0.3f, 0.28f, 0.012f, 8, G, G * 0.9f, 1);
        // The marble disc tops out at 0.516 and the gold one at 0.512. The small step keeps the
        // smaller disc visible and stops the two surfaces from flickering.
        mb.AddPrism({0, 0.511f, 0}, 0.2f, 0.19f, 0.01f, 8, M, M, 1);
        return std::move(mb).ToMesh("PalaceTile_Pavilion_" + themeName);
    }

    case TileVisualStyle::JadeBridge:
        mb.AddBox({0, 0.43f, 0}, {1, 0.14f, 1}, M, M * 0.94f, G, 1, 0.96f, 0.86f);
        mb.AddBox({0, 0.31f, 0}, {0.94f, 0.1f, 0.94f}, G, T, T * 0.7f, 0.86f, 0.84f, 0.7f);
        // This slab ends at y = 0.06, and the upper part of each keel below meets or slightly
        // enters it there. Changing its height means moving all three keels.
        mb.AddBox({0, 0.16f, 0}, {0.84f, 0.2f, 0.84f}, V, V, V * 0.65f, 0.8f, 0.84f, 0.66f);
        // The keel under the bridge slab carries the chapter's silhouette.
        if (theme == ArchTheme::YingxianStarBronze) {
            mb.AddPrism({0, -0.04f, 0}, 0.36f, 0.42f, 0.2f, 8, G, V, 0.86f);
            mb.AddPrism({0, -0.26f, 0}, 0.03f, 0.16f, 0.28f, 6, G, G * 0.85f, 0.9f);
        } else if (theme == ArchTheme::GuanghanWhiteJade) {
            mb.AddPrism({0, -0.18f, 0}, 0.04f, 0.38f, 0.5f, 6, M, Lerp(V, T, 0.35f), 0.88f, 30);
        } else {
            mb.AddBox({0, -0.02f, 0}, {0.58f, 0.16f, 0.58f}, T, V, V * 0.65f, 0.74f, 0.76f, 0.62f);
            mb.AddPrism({0, -0.2f, 0}, 0.04f, 0.18f, 0.22f, 6, G, G * 0.86f, 0.82f);
        }
        // Sunk 0.001 into the top slab and raised 0.007 above it, so the inlay neither floats nor
        // shares the walking surface's plane.
        mb.AddBox({0, 0.503f, 0}, {0.68f, 0.008f, 0.68f}, Lerp(M, J, 0.13f), G, G, 1, 0.96f, 0.8f);
        return std::move(mb).ToMesh("PalaceTile_Bridge_" + themeName);

    // The styles above all return, so only unlisted ones continue to the plain tile below. A new
    // style therefore still gets a valid mesh, named as marble.
    default:
        break;
    }

    // Marble, VermilionPillar, GoldRoof, MoonGate, StairMarble, LanternPost and unknown styles.
    mb.AddBox({0, 0.43f, 0}, {1, 0.14f, 1}, M, M * 0.94f, V, 1, 0.98f, 0.88f);
    mb.AddBox({0, 0.31f, 0}, {0.96f, 0.08f, 0.96f}, G, G * 0.92f, T, 0.86f, 0.84f, 0.74f);
    mb.AddBox({0, 0.18f, 0}, {0.94f, 0.18f, 0.94f}, T, T, V, 0.82f, 0.86f, 0.72f);
    // Ends at -0.14 - 0.46 / 2 = -0.37, the height from which many of the hanging substructures
    // start. Changing it can open a gap between tile and substructure.
    mb.AddBox({0, -0.14f, 0}, {0.86f, 0.46f, 0.86f}, V, V, V * 0.65f, 0.78f, 0.88f, 0.72f);
    return std::move(mb).ToMesh("PalaceTile_Marble_" + themeName);
}

} // namespace Qiluan::Visuals

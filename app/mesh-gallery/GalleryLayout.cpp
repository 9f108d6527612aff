/*
 * Lays out the meshes of one theme and palette in four rows on the ground plane, so that they read
 * as level rows through the isometric camera. Positions are chosen in screen units and turned into
 * world points by ScreenPoint, which combines the two screen axes. Builder appends each mesh to
 * the layout with its place, glow and cell label, and the caller adds a note to the item just
 * returned. Meshes that belong together are added one after another with the same row and column,
 * which lets the legend show them as one stack. The framing is set last, to fit the rows.
 */
#include "GalleryLayout.h"

#include "visuals/TangMeshFactory.h"

#include "core/TangPaletteUtil.h"

#include <glm/trigonometric.hpp>

#include <cmath>
#include <utility>

namespace Qiluan::MeshGallery {

using Core::NodeKind;
using Core::TileVisualStyle;
using Visuals::TangMeshFactory;

namespace {

// Must match the pitch main.cpp gives the gallery camera, or the vertical spacing on screen no
// longer equals the layout's numbers.
constexpr float IsoPitchDegrees = 35.26439f;

glm::vec4 Parse(const std::string& hex, glm::vec4 fallback) {
    const Core::Rgba c =
        Core::TangPaletteUtil::ParseHex(hex, {fallback.r, fallback.g, fallback.b, fallback.a});
    return {c.r, c.g, c.b, c.a};
}

// Writes into a layout owned by the caller, which has to outlive the builder.
class Builder {
public:
    explicit Builder(GalleryLayout& layout) : _layout(layout) {}

    // Takes the mesh over by move and returns the stored item so that a note can be set in the
    // same statement. Do not keep the reference: the next Add may reallocate the vector and leave
    // it dangling.
    GalleryItem& Add(Engine::MeshData mesh, glm::vec3 position, int row, int column,
                     glm::vec3 euler = glm::vec3(0.0f), float scale = 1.0f, Glow glow = {}) {
        // The values are matched to GalleryItem's fields by position, so reordering that struct
        // means changing this line too. The note starts empty.
        _layout.Items.push_back({std::move(mesh), position, euler, scale, glow,
                                 "row " + std::to_string(row) + ", column " + std::to_string(column), ""});
        return _layout.Items.back();
    }

private:
    GalleryLayout& _layout;
};

// Sets just the fields that vary here and leaves the rest at their defaults. The position is
// derived from the id, so different ids give different cells: id 3 sits at (3, 0, -3).
Core::NodeDef GalleryNode(int32_t id, NodeKind kind, TileVisualStyle style, int32_t depth) {
    Core::NodeDef node;
    node.Id = id;
    node.LocalPos = {id, 0, -id};
    node.Kind = kind;
    node.VisualStyle = style;
    node.PillarDepth = depth;
    return node;
}

} // namespace

// For example, (1, 0) gives about (0.707, 0, -0.707): one unit to the right on screen, still on
// the ground.
glm::vec3 ScreenPoint(float sx, float sy) {
    return ScreenRight() * sx + ScreenUpAlongGround() * sy;
}

// At yaw 45 degrees the camera looks along equal parts of +x and +z. This unit vector is at right
// angles to that, so moving along it changes neither depth nor screen height.
glm::vec3 ScreenRight() {
    const float s = std::sqrt(0.5f);
    return {s, 0.0f, -s};
}

glm::vec3 ScreenUpAlongGround() {
    // Moving one unit along the ground diagonal raises a point by sin(pitch) on screen.
    const float s = std::sqrt(0.5f);
    // The sine is about 0.577, so the result is about (1.225, 0, 1.225), a ground vector 1.73
    // long. Foreshortening by 0.577 brings that back to one unit on screen.
    const float rise = std::sin(IsoPitchDegrees * 3.14159265f / 180.0f);
    return glm::vec3(s, 0.0f, s) / rise;
}

GalleryLayout BuildGalleryLayout(Core::ArchTheme theme, const Core::PaletteDef& pal) {
    GalleryLayout layout;
    Builder b(layout);

    // Row 1: every tile style.
    constexpr std::pair<TileVisualStyle, const char*> styles[] = {
        {TileVisualStyle::Marble, "Marble"},           {TileVisualStyle::VermilionPillar, "VermilionPillar"},
        {TileVisualStyle::GoldRoof, "GoldRoof"},       {TileVisualStyle::PavilionEave, "PavilionEave"},
        {TileVisualStyle::JadeBridge, "JadeBridge"},   {TileVisualStyle::LotusAltar, "LotusAltar"},
        {TileVisualStyle::MoonGate, "MoonGate"},       {TileVisualStyle::SealDais, "SealDais"},
        {TileVisualStyle::StairMarble, "StairMarble"}, {TileVisualStyle::LanternPost, "LanternPost"}};
    // The bound must equal the number of entries in `styles`. With a step of 1.6 the row runs from
    // -7.2 to -7.2 + 1.6 × 9 = 7.2, centred on the screen.
    for (int i = 0; i < 10; ++i) {
        b.Add(TangMeshFactory::BuildPalaceTile(styles[i].first, pal, theme),
              ScreenPoint(-7.2f + 1.6f * i, 7.4f), 1, i + 1)
            .Note = std::string("style ") + styles[i].second;
    }

    // Row 2: stairs in the four directions, then the ornamented tiles.
    constexpr std::pair<Core::Int3, const char*> dirs[] = {{Core::Int3::Right, "Right"},
                                                           {Core::Int3::Forward, "Forward"},
                                                           {Core::Int3::Left, "Left"},
                                                           {Core::Int3::Back, "Back"}};
    // Shared by the rest of row 2. The lambda captures it by reference and reads the current value
    // without advancing it, so each cell calls next() once and then increments the column.
    int column = 1;
    auto next = [&]() {
        return ScreenPoint(-7.2f + 1.6f * static_cast<float>(column - 1), 4.7f);
    };
    for (const auto& [dir, name] : dirs) {
        b.Add(TangMeshFactory::BuildStairTile(dir, pal), next(), 2, column).Note =
            std::string("rises ") + name;
        ++column;
    }
    const glm::vec4 sealGold = Parse(pal.GoldTrimHex, {1.0f, 0.92156863f, 0.015686275f, 1.0f});
    const glm::vec4 sealJade = Parse(pal.JadeAccentHex, {0.0f, 1.0f, 1.0f, 1.0f});
    {
        // The tile and the gate share this point. Only the last Add of the cell increments the
        // column, which keeps both meshes under one label.
        const glm::vec3 p = next();
        b.Add(TangMeshFactory::BuildPalaceTile(TileVisualStyle::MoonGate, pal, theme), p, 2, column);
        b.Add(TangMeshFactory::BuildMoonGate(pal), p, 2, column++, {}, 1.0f,
              {{0.28f, 0.85f, 0.78f, 1.0f}, 0.42f, 2.2f})
            .Note = "portal";
    }
    // Only the primary colour differs between the two seals; the second colour is gold for both.
    for (const auto& [primary, note] :
         {std::pair{sealGold, "altar seal"}, std::pair{sealJade, "toggle/pulse seal"}}) {
        const glm::vec3 p = next();
        b.Add(TangMeshFactory::BuildPalaceTile(TileVisualStyle::SealDais, pal, theme), p, 2, column);
        b.Add(TangMeshFactory::BuildSealSigil(primary, sealGold), p, 2, column++).Note = note;
    }
    {
        const glm::vec3 p = next();
        b.Add(TangMeshFactory::BuildPalaceTile(TileVisualStyle::LotusAltar, pal, theme), p, 2, column);
        b.Add(TangMeshFactory::BuildLotusCrown(pal), p, 2, column++).Note = "goal";
    }
    {
        const glm::vec3 p = next();
        b.Add(TangMeshFactory::BuildPalaceTile(TileVisualStyle::LanternPost, pal, theme), p, 2, column);
        b.Add(TangMeshFactory::BuildLantern(pal), p + glm::vec3(0.36f, 0.5f, 0.36f), 2, column++, {}, 1.0f,
              {{1.0f, 0.68f, 0.28f, 1.0f}, 0.55f, 1.8f})
            .Note = "lantern at (0.36, 0.5, 0.36) on its tile";
    }

    // Row 3: the theme's roof on a pavilion tile, the protagonist at true size and enlarged, the handles.
    {
        const glm::vec3 p = ScreenPoint(-7.2f, 1.0f);
        b.Add(TangMeshFactory::BuildPalaceTile(TileVisualStyle::PavilionEave, pal, theme), p, 3, 1);
        b.Add(TangMeshFactory::BuildTangPagodaRoof(pal, theme, 1), p, 3, 1).Note =
            "tiers follow the theme; RoofTier does not change the mesh";
    }
    auto protagonist = [&](glm::vec3 feet, float scale, int col) {
        // She faces +z; a half-and-quarter turn points her at the viewer.
        const glm::vec3 euler{0.0f, 225.0f, 0.0f};
        // She consists of three items, body, halo and ribbons, with the same turn, scale and
        // column. The braces at the end hold glow colour, strength and pulse speed.
        b.Add(TangMeshFactory::BuildProtagonistMesh(), feet, 3, col, euler, scale,
              {{1.0f, 0.92f, 0.76f, 1.0f}, 0.16f, 0.0f});
        // The halo hangs behind her head; its offset turns with her.
        const float yaw = glm::radians(euler.y);
        const glm::vec3 local{0.0f, 1.02f, -0.14f};
        // Turns the offset about y by the same yaw as the mesh. At 225 degrees both sine and
        // cosine are about -0.707, so (0, 1.02, -0.14) becomes about (0.099, 1.02, 0.099), which
        // lies on the side away from the camera.
        const glm::vec3 turned{local.x * std::cos(yaw) + local.z * std::sin(yaw), local.y,
                               -local.x * std::sin(yaw) + local.z * std::cos(yaw)};
        // An item's scale enlarges the mesh about its own position, so the offset has to be scaled
        // separately. At 2.6 the halo sits 2.65 above her feet instead of 1.02.
        b.Add(TangMeshFactory::BuildProtagonistHaloMesh(), feet + turned * scale, 3, col, euler, scale,
              {{1.0f, 0.85f, 0.4f, 1.0f}, 0.88f, 1.8f});
        b.Add(TangMeshFactory::BuildProtagonistRibbonsMesh(), feet, 3, col, euler, scale,
              {{0.45f, 0.96f, 0.84f, 1.0f}, 0.36f, 0.0f});
    };
    {
        const glm::vec3 p = ScreenPoint(-4.4f, 1.0f);
        b.Add(TangMeshFactory::BuildPalaceTile(TileVisualStyle::Marble, pal, theme), p, 3, 2);
        protagonist(p + glm::vec3(0.0f, 0.5f, 0.0f), 1.0f, 2);
    }
    // Enlarged and without a tile, so her details read in the picture.
    protagonist(ScreenPoint(-1.2f, 0.2f), 2.6f, 3);
    // The wheel lies flat for a vertical axis and stands up (90 degrees about x) for a z axis.
    b.Add(TangMeshFactory::BuildWheelHandle(pal), ScreenPoint(2.6f, 1.6f), 3, 4).Note = "rotation axis Y";
    b.Add(TangMeshFactory::BuildWheelHandle(pal), ScreenPoint(5.2f, 1.6f), 3, 5, {90.0f, 0.0f, 0.0f}).Note =
        "rotation axis Z";
    b.Add(TangMeshFactory::BuildSliderHandle(pal), ScreenPoint(7.5f, 1.6f), 3, 6);

    // Row 4: plain, seal and tall bases at three pillar depths, each under its tile.
    struct Base {
        NodeKind kind;
        TileVisualStyle style;
        const char* name;
    };
    // The style is used twice, for the tile on top and for the node that the substructure is built
    // from.
    const Base bases[] = {{NodeKind::Walkable, TileVisualStyle::Marble, "plain"},
                          {NodeKind::ToggleSeal, TileVisualStyle::SealDais, "seal"},
                          {NodeKind::Walkable, TileVisualStyle::PavilionEave, "tall"}};
    column = 1;
    // Nine cells at a step of 1.8 again span -7.2 to 7.2, in line with the first row.
    float x = -7.2f;
    int32_t id = 1;
    // The depth is the outer loop, so columns 1 to 3 have depth 2, columns 4 to 6 depth 5 and
    // columns 7 to 9 depth 9.
    for (const int32_t depth : {2, 5, 9}) {
        for (const Base& base : bases) {
            const glm::vec3 p = ScreenPoint(x, -1.6f);
            const Core::NodeDef node = GalleryNode(id++, base.kind, base.style, depth);
            b.Add(TangMeshFactory::BuildPalaceTile(base.style, pal, theme), p, 4, column);
            b.Add(TangMeshFactory::BuildArchitecturalSubstructure(node, theme, pal), p, 4, column++).Note =
                std::string(base.name) + " base, PillarDepth " + std::to_string(depth);
            x += 1.8f;
        }
    }

    // With the centre at -0.2 the picture covers screen heights from -9.1 to 8.7. The lowest row
    // stands at -1.6, which leaves 7.5 units under it for the deep bases. Moving a row or adding
    // deeper pillars means adjusting both values.
    layout.ScreenHalfHeight = 8.9f;
    layout.ScreenCenter = ScreenPoint(0.0f, -0.2f);
    return layout;
}

} // namespace Qiluan::MeshGallery

/*
 * Checks what TangMeshFactory::BuildPalaceTile returns for combinations of style, theme and
 * palette: mesh names, bounds, vertex counts and colours. The tests reach a part of a tile by its
 * offset in the vertex arrays, counting 24 vertices to a box, so they depend on the order in which
 * a recipe appends its parts. Adding, dropping or reordering parts breaks these offsets even when
 * the tile still looks right. Helpers supply a fixed palette and the colours expected from it, and
 * no test hands a mesh to another.
 */
#include "visuals/TangMeshFactory.h"

#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qiluan;
using Core::ArchTheme;
using Core::TileVisualStyle;
using MeshChecks::AllThemes;
using Visuals::TangMeshFactory;

namespace {

// The five colours differ from one another, so a vertex colour tells which palette entry it came
// from.
Core::PaletteDef TestPalette() {
    Core::PaletteDef pal;
    pal.MarbleTopHex = "#F0E0D0";
    pal.VermilionWallHex = "#B04030";
    pal.GoldTrimHex = "#E0B040";
    pal.EaveTealHex = "#2A7A70";
    pal.JadeAccentHex = "#50D0B0";
    return pal;
}

// Scales bytes to the 0 to 1 range of the vertex colours, so 0xF0 becomes 240 / 255, about 0.941.
glm::vec3 Hex(int r, int g, int b) {
    return glm::vec3(r, g, b) / 255.0f;
}

// Alpha is left out on purpose of the comparison: a wrong alpha does not fail a test that uses
// this helper.
void ExpectRgbNear(const glm::vec4& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
}

} // namespace

TEST(PalaceTile, EveryStyleAndThemeIsNamedAndTopsOutAtTheWalkingSurface) {
    struct Case {
        TileVisualStyle style;
        const char* prefix;
    };
    // Styles without a recipe of their own are listed with the Marble prefix, so giving one of
    // them its own recipe means changing its row here too.
    const Case cases[] = {{TileVisualStyle::Marble, "PalaceTile_Marble_"},
                          {TileVisualStyle::VermilionPillar, "PalaceTile_Marble_"},
                          {TileVisualStyle::GoldRoof, "PalaceTile_Marble_"},
                          {TileVisualStyle::PavilionEave, "PalaceTile_Pavilion_"},
                          {TileVisualStyle::JadeBridge, "PalaceTile_Bridge_"},
                          {TileVisualStyle::LotusAltar, "PalaceTile_Altar_"},
                          {TileVisualStyle::MoonGate, "PalaceTile_Marble_"},
                          {TileVisualStyle::SealDais, "PalaceTile_Seal_"},
                          {TileVisualStyle::StairMarble, "PalaceTile_Marble_"},
                          {TileVisualStyle::LanternPost, "PalaceTile_Marble_"}};
    for (const Case& c : cases) {
        for (const ArchTheme theme : AllThemes) {
            const Engine::MeshData mesh = TangMeshFactory::BuildPalaceTile(c.style, TestPalette(), theme);
            EXPECT_EQ(mesh.Name, c.prefix + TangMeshFactory::ThemeName(theme));
            // This has to be an ASSERT: the box lookup below reads vertices by offset and needs a
            // mesh that passed the check.
            ASSERT_TRUE(MeshChecks::WellFormed(mesh));
            // The top slab is exactly one cell wide and its top face is the walking surface.
            const MeshChecks::BoxExtent slab = MeshChecks::BoxAt(mesh, 0);
            EXPECT_FLOAT_EQ(slab.Max.y, 0.5f) << mesh.Name;
            // One side per axis is tested here, the low one in x and the high one in z.
            EXPECT_FLOAT_EQ(slab.Min.x, -0.5f);
            EXPECT_FLOAT_EQ(slab.Max.z, 0.5f);
            // Lower layers reach out to at most 0.59 and end between -0.5 and -0.31.
            EXPECT_GE(mesh.LocalBounds.Min.x, -0.59f - 1e-5f) << mesh.Name;
            // 0.59 lets a lower layer stand out 0.09 beyond the half cell of 0.5; the small
            // epsilon absorbs float rounding.
            EXPECT_LE(mesh.LocalBounds.Max.z, 0.59f + 1e-5f) << mesh.Name;
            EXPECT_GE(mesh.LocalBounds.Min.y, -0.5f - 1e-5f) << mesh.Name;
            // Together with the line above this keeps the underside in a band: a tile may be
            // neither deeper than half a cell nor thinner than about 0.81 from the walking surface
            // down.
            EXPECT_LE(mesh.LocalBounds.Min.y, -0.31f + 1e-5f) << mesh.Name;
            // Only thin discs and inlays rise above the surface.
            EXPECT_LE(mesh.LocalBounds.Max.y, 0.52f) << mesh.Name;
        }
    }
}

TEST(PalaceTile, StylesWithoutTheirOwnRecipeShareTheMarbleTile) {
    for (const ArchTheme theme : AllThemes) {
        const Engine::MeshData marble =
            TangMeshFactory::BuildPalaceTile(TileVisualStyle::Marble, TestPalette(), theme);
        // Four boxes of six faces with four vertices each, 96 in total; corners are not shared
        // between faces.
        EXPECT_EQ(marble.Positions.size(), 4u * 24u);
        // The cast value 42 stands for a style that has no recipe, and must end up at the marble
        // tile like the named styles before it.
        for (const TileVisualStyle style :
             {TileVisualStyle::VermilionPillar, TileVisualStyle::GoldRoof, TileVisualStyle::MoonGate,
              TileVisualStyle::StairMarble, TileVisualStyle::LanternPost, static_cast<TileVisualStyle>(42)}) {
            const Engine::MeshData other = TangMeshFactory::BuildPalaceTile(style, TestPalette(), theme);
            // The name carries the theme as well, so the marble mesh is rebuilt for each theme
            // before it is compared.
            EXPECT_EQ(other.Name, marble.Name);
            EXPECT_TRUE(MeshChecks::SameGeometry(other, marble));
        }
    }
}

TEST(PalaceTile, PavilionBracketsAreMarbleOnlyInTheMoonPalace) {
    const glm::vec3 marble = Hex(0xF0, 0xE0, 0xD0);
    const glm::vec3 vermilion = Hex(0xB0, 0x40, 0x30);
    for (const ArchTheme theme : AllThemes) {
        const Engine::MeshData mesh =
            TangMeshFactory::BuildPalaceTile(TileVisualStyle::PavilionEave, TestPalette(), theme);
        // Three layers, then twelve bracket blocks, two layers and two discs.
        ASSERT_EQ(mesh.Positions.size(), 17u * 24u + 2u * 80u);
        // The theme swaps the material of the brackets, while the vertex count asserted above is
        // the same for each theme.
        const glm::vec3 expected = theme == ArchTheme::GuanghanWhiteJade ? marble : vermilion;
        // Blocks start after the three layers, so block 0 reads vertex 3 * 24 + 9 = 81 and block
        // 11 reads 345, well inside the 568 vertices asserted above.
        for (size_t block = 0; block < 12; ++block) {
            // Upper corner of the first side face of each bracket block.
            ExpectRgbNear(mesh.Colors[(3 + block) * 24 + 9], expected);
        }
    }
}

TEST(PalaceTile, BridgeTilesDifferOnlyInTheirKeel) {
    auto bridge = [](ArchTheme theme) {
        return TangMeshFactory::BuildPalaceTile(TileVisualStyle::JadeBridge, TestPalette(), theme);
    };
    // Penglai is the yardstick; two other themes must match it exactly and the remaining two must
    // not.
    const Engine::MeshData reference = bridge(ArchTheme::HangingTemplePenglai);
    for (const ArchTheme theme : AllThemes) {
        const Engine::MeshData mesh = bridge(theme);
        // Three common boxes first, the common inlay last.
        const auto head = [](const Engine::MeshData& m) {
            // 72 positions are the first three boxes of 24 vertices. They are compared exactly,
            // without a tolerance.
            return std::vector<glm::vec3>(m.Positions.begin(), m.Positions.begin() + 72);
        };
        const auto tail = [](const Engine::MeshData& m) {
            // The last 24 colours belong to the inlay box. Counting from the end finds it whatever
            // the size of the keel before it.
            return std::vector<glm::vec4>(m.Colors.end() - 24, m.Colors.end());
        };
        EXPECT_EQ(head(mesh), head(reference));
        EXPECT_EQ(tail(mesh), tail(reference));
    }
    EXPECT_TRUE(MeshChecks::SameGeometry(bridge(ArchTheme::DunhuangLotusArch), reference));
    EXPECT_TRUE(MeshChecks::SameGeometry(bridge(ArchTheme::DamingSumeruImperial), reference));
    EXPECT_FALSE(MeshChecks::SameGeometry(bridge(ArchTheme::YingxianStarBronze), reference));
    EXPECT_FALSE(MeshChecks::SameGeometry(bridge(ArchTheme::GuanghanWhiteJade), reference));
    // Differing from the reference does not prove that these two differ from each other, so that
    // is checked separately.
    EXPECT_FALSE(MeshChecks::SameGeometry(bridge(ArchTheme::GuanghanWhiteJade),
                                          bridge(ArchTheme::YingxianStarBronze)));
    // Keel sizes: an octagonal and a hexagonal frustum (80 + 60), one hexagonal frustum (60), a box and one
    // (24 + 60).
    EXPECT_EQ(bridge(ArchTheme::YingxianStarBronze).Positions.size(), 4u * 24u + 80u + 60u);
    // The 4 * 24 in these sums is the three common boxes plus the inlay; the rest is the keel.
    // Here that gives 96 + 60 = 156.
    EXPECT_EQ(bridge(ArchTheme::GuanghanWhiteJade).Positions.size(), 4u * 24u + 60u);
    // The fifth box is part of the keel: 120 + 60 = 180 vertices.
    EXPECT_EQ(reference.Positions.size(), 5u * 24u + 60u);
}

TEST(PalaceTile, UnreadablePaletteColoursFallBack) {
    Core::PaletteDef broken;
    // The strings fail in different ways: "#12" is too short, "vermilion" is a word, "#GGGGGG" has
    // the right shape but no hex digits, and "123456" has digits but no hash.
    broken.MarbleTopHex = "#12";
    broken.VermilionWallHex = "vermilion";
    broken.GoldTrimHex = "#GGGGGG";
    broken.EaveTealHex = "123456";
    broken.JadeAccentHex = "";
    for (const TileVisualStyle style : {TileVisualStyle::Marble, TileVisualStyle::LotusAltar,
                                        TileVisualStyle::SealDais, TileVisualStyle::JadeBridge}) {
        const Engine::MeshData fromBroken = TangMeshFactory::BuildPalaceTile(style, broken);
        // A default palette serves as the reference, so the fallback for a bad string must equal
        // the result for a palette nobody filled in.
        const Engine::MeshData fromEmpty = TangMeshFactory::BuildPalaceTile(style, Core::PaletteDef{});
        EXPECT_TRUE(MeshChecks::SameGeometry(fromBroken, fromEmpty));
        // Vertex 0 lies in the top slab, which is built first, so its colour is the fallback
        // marble.
        ExpectRgbNear(fromBroken.Colors[0], {0.96f, 0.92f, 0.85f});
    }
    // A readable palette colours the walking surface with its marble.
    const Engine::MeshData lit = TangMeshFactory::BuildPalaceTile(TileVisualStyle::Marble, TestPalette());
    ExpectRgbNear(lit.Colors[0], Hex(0xF0, 0xE0, 0xD0));
    // The theme argument was omitted in this build, so the name also pins down the default theme.
    EXPECT_EQ(lit.Name, "PalaceTile_Marble_HangingTemplePenglai");
}

// Two builds with equal arguments must agree, which would catch a recipe that carries state from
// one call to the next.
TEST(PalaceTile, SameInputGivesTheSameMesh) {
    for (const ArchTheme theme : AllThemes) {
        const Engine::MeshData a =
            TangMeshFactory::BuildPalaceTile(TileVisualStyle::LotusAltar, TestPalette(), theme);
        const Engine::MeshData b =
            TangMeshFactory::BuildPalaceTile(TileVisualStyle::LotusAltar, TestPalette(), theme);
        EXPECT_TRUE(MeshChecks::SameGeometry(a, b));
    }
}

TEST(PalaceTile, UnknownThemeIsNamedByNumber) {
    // A value outside the named themes yields its decimal number instead of failing.
    EXPECT_EQ(TangMeshFactory::ThemeName(static_cast<ArchTheme>(9)), "9");
    EXPECT_EQ(TangMeshFactory::ThemeName(ArchTheme::DamingSumeruImperial), "DamingSumeruImperial");
}

/*
 * Builds the rooftop mesh for one architectural theme as a moon pavilion on eight pillars, a
 * three-storey octagonal pagoda or a square pavilion with two or three swept roofs.
 * BuildTangPagodaRoof parses the palette colours, passes one MeshBuilder to the builder the theme
 * selects and converts the result to a named mesh. Each builder stacks its parts upward from about
 * y = 0.5, and neighbouring parts are placed to meet or overlap slightly, so changing one height
 * means shifting what stands above it.
 */
#include "visuals/TangMeshFactory.h"

#include "visuals/TangMeshFactoryColors.h"

#include <cmath>
#include <numbers>

namespace Qiluan::Visuals {

using Core::ArchTheme;
using MeshColors::Lerp;
using MeshColors::Rgb;

namespace {

constexpr Color LampGlow = Rgb(1.0f, 0.9f, 0.62f);
constexpr Color LacquerRed = Rgb(0.76f, 0.34f, 0.32f);
constexpr Color MoonWhite = Rgb(0.95f, 0.98f, 0.96f);
constexpr Color MoonTeal = Rgb(0.32f, 0.66f, 0.66f);
constexpr Color OctagonBlue = Rgb(0.18f, 0.42f, 0.58f);

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// BuildTangPagodaRoof fills these by position from GoldTrimHex, EaveTealHex, VermilionWallHex and
// MarbleTopHex. All four have the same type, so reordering them would swap colours without a
// compile error.
struct RoofColors {
    Color G;
    Color T;
    Color V;
    Color M;
};

using MeshBuilder = TangMeshFactory::MeshBuilder;

void BuildMoonPavilion(MeshBuilder& mb, const RoofColors& c) {
    mb.AddPrism({0, 0.56f, 0}, 0.48f, 0.46f, 0.12f, 8, MoonWhite, c.G, 1);
    for (int k = 0; k < 8; ++k) {
        // Steps of one eighth of a turn: k = 2 gives a quarter turn and a pillar at x = 0, z =
        // 0.36. The loop stops before k = 8, which would repeat the first pillar.
        const float theta = (static_cast<float>(k) / 8.0f) * TwoPi;
        mb.AddPrism({0.36f * std::cos(theta), 0.96f, 0.36f * std::sin(theta)}, 0.042f, 0.04f, 0.72f, 6,
                    MoonWhite, MoonWhite, 0.98f);
    }
    mb.AddPrism({0, 0.92f, 0}, 0.2f, 0.2f, 0.52f, 8, LampGlow, LampGlow, 1);
    // This roof spans 1.31 to 1.61, so its underside starts just below the pillar tops at 1.32.
    // The upper roof starts at 1.57 and the finial at 1.97, each sunk into the part beneath so
    // that no seam shows.
    mb.AddPrism({0, 1.46f, 0}, 0.84f, 0.38f, 0.3f, 8, MoonTeal, MoonTeal * 0.92f, 0.98f);
    mb.AddPrism({0, 1.32f, 0}, 0.86f, 0.82f, 0.05f, 8, c.G * 1.1f, c.G, 1);
    mb.AddPrism({0, 1.78f, 0}, 0.54f, 0.1f, 0.42f, 8, MoonTeal * 1.08f, c.G * 0.95f, 1);
    mb.AddPrism({0, 2.12f, 0}, 0.09f, 0.015f, 0.3f, 8, c.G * 1.2f, MoonWhite, 1);
}

void BuildOctagonalPagoda(MeshBuilder& mb, const RoofColors& c) {
    mb.AddPrism({0, 0.58f, 0}, 0.48f, 0.46f, 0.14f, 8, c.M, c.G, 0.98f);
    // Running height of the next part's underside. It starts on top of the base, 0.58 + 0.14 / 2 =
    // 0.65, and each storey moves it up by its wall and then its roof.
    float o = 0.65f;
    for (int s = 0; s < 3; ++s) {
        const auto fs = static_cast<float>(s);
        const float f = 0.42f - 0.05f * fs;
        const float r = 0.36f - 0.07f * fs;
        // Only the ground storey glows, as if lit from inside.
        mb.AddPrism({0, o + f / 2.0f, 0}, r, r, f, 8, c.V, s == 0 ? LampGlow : c.V, 0.96f);
        o += f;
        // The roof radius follows the wall radius plus an overhang that also shrinks, giving 0.70,
        // 0.59 and 0.48 over walls of 0.36, 0.29 and 0.22.
        const float e = r + 0.34f - 0.04f * fs;
        mb.AddPrism({0, o + 0.15f, 0}, e, r * 0.92f, 0.3f, 8, OctagonBlue, Lerp(OctagonBlue, c.G, 0.35f),
                    0.98f);
        mb.AddPrism({0, o + 0.01f, 0}, e + 0.03f, e, 0.04f, 8, c.G, c.G, 1);
        // Less than the roof's height of 0.3, so the next wall or the finial starts 0.02 inside
        // the roof. The first storey takes the height from 0.65 to 1.07 and then to 1.35; after
        // the third it is 2.60.
        o += 0.28f;
    }
    mb.AddPrism({0, o + 0.28f, 0}, 0.09f, 0.012f, 0.56f, 8, c.G * 1.18f, c.G, 1);
}

void BuildSquarePavilion(MeshBuilder& mb, const RoofColors& c, ArchTheme theme) {
    // The lotus arch theme changes only the colours P and R, while the Daming theme changes only
    // the number of roof tiers.
    const bool lotusArch = theme == ArchTheme::DunhuangLotusArch;
    const Color P = lotusArch ? LacquerRed : c.V;
    const Color R = lotusArch ? Lerp(c.T, c.G, 0.42f) : c.G;
    const int n = theme == ArchTheme::DamingSumeruImperial ? 3 : 2;
    const Color& G = c.G;
    const Color& T = c.T;
    const Color& M = c.M;

    mb.AddBox({0, 0.56f, 0}, {0.94f, 0.1f, 0.94f}, M, M * 0.92f, G, 1, 0.96f, 0.82f);
    mb.AddBox({0, 0.9596f, 0}, {0.54f, 0.6536f, 0.54f}, P * 0.8f, LampGlow, P * 0.6f, 0.85f, 1, 0.9f);
    // Lattice bars only on the two faces of the core the camera sees.
    for (const float b : {-1.0f, 0.0f, 1.0f}) {
        // The core's faces lie at -0.27 and the bars reach out to -0.295, so they stand proud of
        // the glowing wall instead of sharing its plane. They are also slightly taller than the
        // core and cover its edges.
        mb.AddBox({0.14f * b, 0.9596f, -0.28f}, {0.032f, 0.6688f, 0.03f}, P, P, P, 0.8f, 0.96f, 0.8f);
        mb.AddBox({-0.28f, 0.9596f, 0.14f * b}, {0.03f, 0.6688f, 0.032f}, P, P, P, 0.8f, 0.96f, 0.8f);
    }
    constexpr int corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& corner : corners) {
        const float x = 0.35f * static_cast<float>(corner[0]);
        const float z = 0.35f * static_cast<float>(corner[1]);
        mb.AddPrism({x, 0.99f, z}, 0.06f, 0.055f, 0.76f, 8, P, P, 0.94f);
        mb.AddPrism({x, 0.64f, z}, 0.095f, 0.08f, 0.07f, 8, M, M, 0.96f);
    }

    // Top of the corner pillars, 0.99 + 0.76 / 2. From here y1 carries the height each tier is
    // built on, and after the loop it is the top of the last roof.
    float y1 = 1.37f;
    for (int i = 0; i < n; ++i) {
        // Width scale of the tier: 1, 0.76, then 0.52 when there are three. It applies to widths
        // and corner lift, while tier heights stay the same.
        const float k = 1.0f - 0.24f * static_cast<float>(i);
        mb.AddBox({0, y1 + 0.06f, 0}, {0.92f * k, 0.12f, 0.92f * k}, T, T, T * 0.65f, 0.78f, 0.96f, 0.8f);
        if (i == 0) {
            // The bracket offset is fixed and fits only the unscaled first tier: the brackets'
            // inner sides are at 0.51 - 0.05 = 0.46, exactly the side of the 0.92 wide beam.
            TangMeshFactory::AddDougongBand(mb, y1 + 0.08f, 0.51f, G, P);
        }
        const float y0 = y1 + 0.13f;
        if (i < n - 1) {
            y1 = y0 + 0.26f;
            TangMeshFactory::AddTangSweepingRoof(mb, y0, y1, 0.88f * k, 0.48f * k, 0.11f * k, R, T, true);
            mb.AddBox({0, y1 + 0.12f, 0}, {0.56f * k, 0.22f, 0.56f * k}, P, P, P * 0.7f, 0.84f, 0.96f, 0.8f);
            // Moves up past the short wall above this roof, so the next beam rests on it. The
            // first tier goes from 1.37 to a roof top of 1.76 and leaves y1 at 1.98.
            y1 += 0.22f;
        } else {
            y1 = y0 + 0.5f;
            // The top roof is built in two slopes, a shallow one rising 0.18 and a steep one
            // rising 0.32. Both use 0.44 * k where they meet, and changing only one of them would
            // open a step in the roof.
            TangMeshFactory::AddTangSweepingRoof(mb, y0, y0 + 0.18f, 0.78f * k, 0.44f * k, 0.09f * k,
                                                 R * 1.06f, T, true);
            TangMeshFactory::AddTangSweepingRoof(mb, y0 + 0.18f, y1, 0.44f * k, 0.07f, 0, R * 1.12f,
                                                 G * 0.95f, false);
        }
    }
    // The ridge, its two end pieces and the finial are placed from the final y1, which is 2.61
    // with two tiers and 3.22 with three.
    mb.AddBox({0, y1 + 0.04f, 0}, {0.28f, 0.08f, 0.09f}, G * 1.16f, G, G * 0.8f, 1, 0.96f, 0.8f);
    mb.AddBox({-0.16f, y1 + 0.11f, 0}, {0.08f, 0.16f, 0.07f}, G * 1.18f, G, G, 1, 0.96f, 0.8f);
    mb.AddBox({0.16f, y1 + 0.11f, 0}, {0.08f, 0.16f, 0.07f}, G * 1.18f, G, G, 1, 0.96f, 0.8f);
    mb.AddPrism({0, y1 + 0.24f, 0}, 0.055f, 0.008f, 0.28f, 8, G * 1.22f, G, 1);
}

} // namespace

void TangMeshFactory::AddTangSweepingRoof(MeshBuilder& mb, float y0, float y1, float halfW0, float halfW1,
                                          float cornerLift, const Color& tileGold, const Color& eaveTrim,
                                          bool addTileRibs) {
    // Eave midpoints are pulled in to 96 percent of the half width, so the eaves curve inward in
    // plan even when cornerLift is 0.
    const float h0 = halfW0, h1 = halfW1, m0 = 0.96f * halfW0;
    const float ye = y0 + cornerLift;
    const Color side = tileGold * 0.91f;
    // Each face runs from a lifted eave corner to a sagging eave midpoint, which gives the upswept curl.
    mb.AddQuad({-h0, ye, -h0}, {-h1, y1, -h1}, {0, y1, -h1}, {0, y0, -m0}, tileGold, 0.98f);
    // Every quad here lists its corners so that the right-hand normal points out of the roof, and
    // the soffit's points down. Keep that order when adding or mirroring a face.
    mb.AddQuad({0, y0, -m0}, {0, y1, -h1}, {h1, y1, -h1}, {h0, ye, -h0}, tileGold, 0.96f);
    mb.AddQuad({h0, ye, -h0}, {h1, y1, -h1}, {h1, y1, 0}, {m0, y0, 0}, side, 0.94f);
    mb.AddQuad({m0, y0, 0}, {h1, y1, 0}, {h1, y1, h1}, {h0, ye, h0}, side, 0.92f);
    mb.AddQuad({h0, ye, h0}, {h1, y1, h1}, {0, y1, h1}, {0, y0, m0}, tileGold, 0.96f);
    mb.AddQuad({0, y0, m0}, {0, y1, h1}, {-h1, y1, h1}, {-h0, ye, h0}, tileGold, 0.98f);
    mb.AddQuad({-h0, ye, h0}, {-h1, y1, h1}, {-h1, y1, 0}, {-m0, y0, 0}, side, 0.96f);
    mb.AddQuad({-m0, y0, 0}, {-h1, y1, 0}, {-h1, y1, -h1}, {-h0, ye, -h0}, side, 0.98f);
    // The soffit closes the roof from below at the height of the lifted corners.
    mb.AddQuad({-h0, ye, -h0}, {h0, ye, -h0}, {h0, ye, h0}, {-h0, ye, h0}, eaveTrim * 0.65f, 0.52f);

    if (!addTileRibs) {
        return;
    }
    constexpr float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& s : signs) {
        const glm::vec3 corner{s[0] * h0, ye, s[1] * h0};
        const glm::vec3 top{s[0] * h1, y1, s[1] * h1};
        // Sits 45 percent of the way up the hip line, raised by 0.03 to show above the tiles. A
        // corner at height 1.61 under a top at 1.76 puts it at about 1.71.
        mb.AddBox(corner + (top - corner) * 0.45f + glm::vec3(0, 0.03f, 0), {0.065f, 0.055f, 0.065f},
                  tileGold * 1.12f, tileGold, tileGold * 0.8f, 1, 0.96f, 0.8f);
        mb.AddBox(corner + glm::vec3(0, 0.045f, 0), {0.075f, 0.085f, 0.075f}, tileGold * 1.18f, eaveTrim,
                  eaveTrim, 1, 0.96f, 0.8f);
    }
}

Engine::MeshData TangMeshFactory::BuildTangPagodaRoof(const Core::PaletteDef& pal, ArchTheme theme,
                                                      int /*tier*/) {
    const RoofColors c{MeshColors::Parse(pal.GoldTrimHex, Rgb(0.92f, 0.74f, 0.36f)),
                       MeshColors::Parse(pal.EaveTealHex, Rgb(0.16f, 0.48f, 0.44f)),
                       MeshColors::Parse(pal.VermilionWallHex, Rgb(0.71f, 0.27f, 0.23f)),
                       MeshColors::Parse(pal.MarbleTopHex, Rgb(0.96f, 0.92f, 0.85f))};
    MeshBuilder mb;
    if (theme == ArchTheme::GuanghanWhiteJade) {
        BuildMoonPavilion(mb, c);
        return std::move(mb).ToMesh("GuanghanMoonPavilion");
    }
    if (theme == ArchTheme::YingxianStarBronze) {
        BuildOctagonalPagoda(mb, c);
        return std::move(mb).ToMesh("YingxianOctagonalRoof");
    }
    // Takes every theme not handled above, so a new theme gets a square pavilion with two tiers
    // unless a branch is added.
    BuildSquarePavilion(mb, c, theme);
    return std::move(mb).ToMesh("TangPavilion_" + ThemeName(theme));
}

} // namespace Qiluan::Visuals

/*
 * Builds the structure that hangs below a map node, in a form set by the architectural theme and
 * by how prominent the node is. BuildArchitecturalSubstructure sorts the node into one of three
 * classes, limits its depth, derives a repeatable seed and passes these with the palette colours
 * to one builder per theme. The builders work downward from about y = -0.4, each part starting
 * where the one above ends or slightly inside it. Only the Tall branches respond to pillar depth,
 * and only the Penglai and Guanghan builders use the seed.
 */
#include "visuals/TangMeshFactory.h"

#include "visuals/TangMeshFactoryColors.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Qiluan::Visuals {

using Core::ArchTheme;
using Core::NodeKind;
using MeshColors::Rgb;

namespace {

// Each theme builder has one branch per value and no default, so a new value would add no geometry
// until every builder handles it.
enum class BaseClass { Plain, Seal, Tall };

BaseClass Classify(const Core::NodeDef& node) {
    switch (node.Kind) {
    case NodeKind::ToggleSeal:
    case NodeKind::AltarSeal:
    case NodeKind::PulseSeal:
    case NodeKind::Portal:
        return BaseClass::Seal;
    case NodeKind::Decorative:
    case NodeKind::Start:
    case NodeKind::Goal:
        return BaseClass::Tall;
    default:
        // The visual style counts only for node kinds not listed above. A Portal styled as
        // PavilionEave is therefore still Seal, while an unlisted kind with that style becomes
        // Tall.
        return node.VisualStyle == Core::TileVisualStyle::PavilionEave ? BaseClass::Tall : BaseClass::Plain;
    }
}

// Nearest integer with ties to the even neighbour (the default floating-point rounding mode).
int NearestEven(float x) {
    // std::round would move halves away from zero, turning 2.5 into 3 where this gives 2, and so
    // could change how many tiers a pillar gets.
    return static_cast<int>(std::nearbyint(x));
}

constexpr Color Sandstone = Rgb(0.93f, 0.87f, 0.8f);
constexpr Color Bronze = Rgb(0.42f, 0.34f, 0.28f);
constexpr Color StarBlue = Rgb(0.18f, 0.32f, 0.52f);
constexpr Color JadeWhite = Rgb(0.92f, 0.95f, 0.93f);
constexpr Color Celadon = Rgb(0.42f, 0.68f, 0.66f);
constexpr Color Cinnabar = Rgb(0.76f, 0.36f, 0.34f);

using MeshBuilder = TangMeshFactory::MeshBuilder;

// Everything a theme builder needs to know about the node. The seed is never negative, which the
// builders rely on when they take its remainder.
struct SubstructureInput {
    BaseClass kind;
    float h; // pillar depth, never below 1.5
    int32_t seed;
    MeshColors::ArchColors c;
};

void BuildPenglai(MeshBuilder& mb, const SubstructureInput& in) {
    // The names bind by position to the fields of ArchColors, here and in the other builders, so
    // reordering those fields would silently recolour every theme.
    const auto& [M, V, G, T, J] = in.c;
    const Color rockMain = Rgb(0.18f, 0.48f, 0.42f);
    const Color rockHighlight = Rgb(0.16f, 0.34f, 0.52f);
    // Gives 0, 1 or 2, so neighbouring crags differ in length: 1.15, 1.40 or 1.65 in the Plain
    // branch. A negative seed would make the remainder negative and shorten the crag instead.
    const auto seedMod3 = static_cast<float>(in.seed % 3);
    switch (in.kind) {
    case BaseClass::Plain:
        mb.AddBox({0, -0.47f, 0}, {0.74f, 0.14f, 0.74f}, V, V, V * 0.65f, 0.8f, 0.96f, 0.8f);
        mb.AddFloatingCrag(-0.53f, 1.15f + seedMod3 * 0.25f, 0.4f, rockMain, rockHighlight, G, in.seed);
        break;
    case BaseClass::Seal:
        mb.AddHangingStilts(-0.37f, 1.45f, 0.34f, V, G, T);
        // The stilts end at -0.37 - 1.45 = -1.82, and the crag starts 0.1 higher so that their
        // feet are buried in the rock.
        mb.AddFloatingCrag(-1.72f, 1.65f + seedMod3 * 0.35f, 0.48f, rockMain, rockHighlight, G, in.seed);
        break;
    case BaseClass::Tall: {
        mb.AddBox({0, -0.45f, 0}, {0.92f, 0.14f, 0.92f}, M * 0.92f, G, V, 0.88f, 0.96f, 0.8f);
        // Stilts and crag each take about half of the depth within their own limits. A depth of 6
        // gives stilts of 2.88 and a crag of 3.3, while at the minimum depth of 1.5 both stay at
        // their lower limits, 1.6 and 2.0.
        const float s = std::clamp(in.h * 0.48f, 1.6f, 3.4f);
        mb.AddHangingStilts(-0.51f, s, 0.36f, V, G, T);
        mb.AddFloatingCrag(-0.51f - s + 0.18f, std::clamp(in.h * 0.55f, 2.0f, 4.2f), 0.54f, rockMain,
                           rockHighlight, G, in.seed);
        break;
    }
    }
}

void BuildYingxian(MeshBuilder& mb, const SubstructureInput& in) {
    const auto& [M, V, G, T, J] = in.c;
    switch (in.kind) {
    case BaseClass::Plain:
        mb.AddPrism({0, -0.55f, 0}, 0.34f, 0.46f, 0.28f, 8, Bronze, StarBlue, 0.86f);
        mb.AddPrism({0, -0.95f, 0}, 0.03f, 0.2f, 0.58f, 8, G, Bronze, 0.9f);
        break;
    case BaseClass::Seal:
        mb.AddPrism({0, -0.82f, 0}, 0.38f, 0.44f, 0.85f, 8, StarBlue, StarBlue, 0.9f);
        mb.AddPrism({0, -1.29f, 0}, 0.56f, 0.48f, 0.14f, 8, G, Bronze, 0.95f);
        mb.AddPrism({0, -1.92f, 0}, 0.28f, 0.36f, 1.15f, 8, Bronze, StarBlue * 0.9f, 0.86f);
        mb.AddPrism({0, -2.82f, 0}, 0.03f, 0.24f, 0.72f, 8, G, G * 0.85f, 0.92f);
        break;
    case BaseClass::Tall: {
        // Deeper pillars stack more drums, but never fewer than two or more than four.
        int n = NearestEven(in.h * 0.42f);
        // A depth of 5 gives 2 drums, 6 gives 2.52 and so 3, and 9 gives 3.78 and so 4.
        if (n < 3) {
            n = 2;
        }
        if (n > 4) {
            n = 4;
        }
        float p = -0.37f;
        for (int k = 0; k < n; ++k) {
            // The taper is spread over the drum count, so three drums get radii of about 0.45,
            // 0.413 and 0.377 and the last one never becomes too thin.
            const float r = 0.45f - 0.11f * static_cast<float>(k) / static_cast<float>(n);
            mb.AddPrism({0, p - 0.575f, 0}, r * 0.94f, r, 1.15f, 8, StarBlue,
                        (k % 2 == 1) ? Bronze : StarBlue, 0.92f);
            p -= 1.15f;
            // p is now the drum's underside. The ring reaches from 0.16 above it to 0.06 below,
            // hiding the joint with the next drum or with the final spike.
            mb.AddPrism({0, p + 0.05f, 0}, r + 0.18f, r + 0.02f, 0.22f, 8, G, T, 0.94f);
        }
        mb.AddPrism({0, p - 0.55f, 0}, 0.04f, 0.3f, 1.1f, 8, G, Bronze, 0.88f);
        break;
    }
    }
}

void BuildDunhuang(MeshBuilder& mb, const SubstructureInput& in) {
    const auto& [M, V, G, T, J] = in.c;
    switch (in.kind) {
    case BaseClass::Plain:
        mb.AddOpenArchTier(-0.37f, 1.15f, 0.44f, Sandstone, T, G);
        mb.AddPrism({0, -1.69f, 0}, 0.05f, 0.22f, 0.28f, 8, G, T, 0.86f);
        break;
    case BaseClass::Seal:
        mb.AddOpenArchTier(-0.37f, 1.45f, 0.45f, Sandstone, T, G);
        mb.AddOpenArchTier(-1.82f, 1.25f, 0.4f, Sandstone * 0.94f, Cinnabar, G);
        break;
    case BaseClass::Tall: {
        mb.AddOpenArchTier(-0.37f, 1.55f, 0.46f, Sandstone, T, G);
        // What remains of the depth after the arch tier goes to the stilts, so a depth of 5 gives
        // 3.6. Depths up to 3 all give 1.6, and depths from 6.2 upward give 4.8.
        const float s = std::clamp(in.h - 1.4f, 1.6f, 4.8f);
        mb.AddHangingStilts(-1.92f, s, 0.35f, Cinnabar, G, Sandstone);
        // Centred on the feet of the stilts, so it encloses their ends whatever their length.
        mb.AddPrism({0, -1.92f - s, 0}, 0.54f, 0.42f, 0.22f, 8, Sandstone, T, 0.9f);
        break;
    }
    }
}

void BuildGuanghan(MeshBuilder& mb, const SubstructureInput& in) {
    const auto& [M, V, G, T, J] = in.c;
    switch (in.kind) {
    case BaseClass::Plain:
        mb.AddFloatingCrag(-0.37f, 1.35f + static_cast<float>(in.seed % 3) * 0.28f, 0.44f, JadeWhite * 0.92f,
                           Celadon, G, in.seed);
        break;
    case BaseClass::Seal:
        mb.AddOpenArchTier(-0.37f, 1.35f, 0.44f, JadeWhite, Celadon, G);
        // The arch tier ends at -1.72 and the crag starts 0.03 inside it. The seed's parity
        // chooses a length of 1.65 or 2.0.
        mb.AddFloatingCrag(-1.69f, 1.65f + static_cast<float>(in.seed % 2) * 0.35f, 0.44f, Celadon, JadeWhite,
                           G, in.seed);
        break;
    case BaseClass::Tall: {
        // Three storeys are the limit however deep the pillar is. A depth of 6 gives 2.28 and so
        // two, while 7 gives 2.66 and so three.
        const int n = NearestEven(in.h * 0.38f) >= 3 ? 3 : 2;
        const Color frame = Rgb(0.16f, 0.29f, 0.39f);
        const Color lamp = Rgb(1.0f, 0.9f, 0.6f);
        float u = -0.37f;
        for (int k = 0; k < n; ++k) {
            const float w = 0.84f - 0.12f * std::min(static_cast<float>(k) / 4.0f, 1.0f);
            const float yc = u - 0.725f;
            mb.AddBox({0, yc, 0}, {w, 1.45f, w}, JadeWhite, JadeWhite * 0.95f, Celadon, 0.92f, 0.94f, 0.8f);
            // Windows only on the two faces the camera sees.
            const float a = w / 2.0f + 0.014f;
            // The frame's back is sunk 0.001 into the wall so no gap shows. On the top storey the
            // wall is at 0.42 and the frame reaches 0.449.
            mb.AddBox({-a, yc, 0}, {0.03f, 0.56f, 0.56f}, G, frame, frame, 0.75f, 0.96f, 0.8f);
            mb.AddBox({0, yc, -a}, {0.56f, 0.56f, 0.03f}, G, frame, frame, 0.75f, 0.96f, 0.8f);
            // The lamp pane reaches 0.005 further out than the frame, which keeps the two front
            // faces from sharing a plane and flickering.
            mb.AddBox({-a - 0.01f, yc, 0}, {0.02f, 0.26f, 0.26f}, lamp, lamp, G, 1, 0.96f, 0.8f);
            mb.AddBox({0, yc, -a - 0.01f}, {0.26f, 0.26f, 0.02f}, lamp, lamp, G, 1, 0.96f, 0.8f);
            // Centred on the storey's lower edge and wider than the wall, so it covers the seam
            // with the storey or crag below.
            mb.AddBox({0, u - 1.45f, 0}, {w + 0.14f, 0.12f, w + 0.14f}, G, Celadon, Celadon * 0.7f, 0.92f,
                      0.96f, 0.8f);
            u -= 1.45f;
        }
        // u is now the underside of the last storey, -3.27 for two storeys or -4.72 for three, so
        // the crag follows the storey count.
        mb.AddFloatingCrag(u, 2.2f, 0.44f, Celadon, JadeWhite, G, in.seed);
        break;
    }
    }
}

void BuildDaming(MeshBuilder& mb, const SubstructureInput& in) {
    const auto& [M, V, G, T, J] = in.c;
    switch (in.kind) {
    case BaseClass::Plain:
        mb.AddBox({0, -0.51f, 0}, {0.92f, 0.2f, 0.92f}, M, M * 0.94f, G, 0.94f, 0.96f, 0.8f);
        // Narrower than the boxes above and below it, 0.74 between 0.92 and 0.84, which gives the
        // pedestal its waist.
        mb.AddBox({0, -0.71f, 0}, {0.74f, 0.18f, 0.74f}, G, T, T * 0.7f, 0.84f, 0.96f, 0.8f);
        mb.AddBox({0, -0.93f, 0}, {0.84f, 0.22f, 0.84f}, M * 0.94f, M * 0.9f, V, 0.88f, 0.96f, 0.8f);
        mb.AddPrism({0, -1.27f, 0}, 0.05f, 0.26f, 0.44f, 8, G, G * 0.88f, 0.92f);
        break;
    case BaseClass::Seal:
        mb.AddBox({0, -0.55f, 0}, {0.96f, 0.28f, 0.96f}, M, M * 0.94f, G, 0.94f, 0.96f, 0.8f);
        mb.AddOpenArchTier(-0.69f, 1.35f, 0.44f, M * 0.95f, V, G);
        mb.AddPrism({0, -2.47f, 0}, 0.22f, 0.32f, 0.85f, 10, G, V, 0.9f);
        mb.AddPrism({0, -3.12f, 0}, 0.04f, 0.22f, 0.48f, 8, G * 1.08f, G, 0.94f);
        break;
    case BaseClass::Tall: {
        mb.AddBox({0, -0.51f, 0}, {0.98f, 0.22f, 0.98f}, M, M * 0.95f, G, 0.96f, 0.96f, 0.8f);
        mb.AddBox({0, -0.73f, 0}, {0.82f, 0.2f, 0.82f}, G, V, V * 0.7f, 0.84f, 0.96f, 0.8f);
        mb.AddBox({0, -0.95f, 0}, {0.96f, 0.22f, 0.96f}, M, M * 0.93f, T, 0.92f, 0.96f, 0.8f);
        mb.AddOpenArchTier(-1.06f, 1.3f, 0.46f, M * 0.96f, T, G);
        // The column starts at -2.36, where the arch tier ends, and takes the remaining depth. A
        // depth of 6 gives a length of 4.2 and a foot at -6.56.
        const float c = std::clamp(in.h - 1.8f, 1.8f, 5.4f);
        mb.AddPrism({0, -2.36f - c / 2.0f, 0}, 0.32f, 0.38f, c, 10, V, V, 0.9f);
        // Gold rings every 1.05 down the column, none on a column too short to hold one. The small margin
        // keeps a ring that would sit exactly on the column's lowest ring position from appearing or
        // vanishing with rounding.
        const float bottom = -2.36f - c + 0.3f;
        if (bottom < -2.81f) {
            int ring = 0;
            // Each height is computed from the ring index, so rounding errors do not add up. A
            // column of 4.2 gets rings at -2.81, -3.86, -4.91 and -5.96. At the shortest length,
            // 1.8, the second ring would land exactly on the limit of -3.86, and the margin leaves
            // it out.
            for (float y = -2.81f; y > bottom + 0.001f; y = -2.81f - 1.05f * static_cast<float>(++ring)) {
                mb.AddPrism({0, y, 0}, 0.44f, 0.44f, 0.16f, 10, G * 1.08f, G, 0.96f);
            }
        }
        break;
    }
    }
}

} // namespace

// Derives the seed from the node's Id, X and Z alone, so a node gets the same shape on every
// rebuild. Different nodes can share a seed, so it must not serve as an identifier.
int32_t TangMeshFactory::PlacementSeed(const Core::NodeDef& node) {
    const auto u = [](int32_t v) {
        return static_cast<uint32_t>(v);
    };
    // The sum is formed in unsigned arithmetic because it wraps on overflow, where signed overflow
    // would be undefined. An Id of 1 with X = -2 and Z = 0 gives 7 - 26 = -19, and the function
    // returns 19.
    const auto sum =
        static_cast<int32_t>(7u * u(node.Id) + 13u * u(node.LocalPos.X) + 19u * u(node.LocalPos.Z));
    // The magnitude of the most negative sum does not fit; the largest seed stands in for it.
    if (sum == INT32_MIN) {
        return INT32_MAX;
    }
    return sum < 0 ? -sum : sum;
}

Engine::MeshData TangMeshFactory::BuildArchitecturalSubstructure(const Core::NodeDef& node, ArchTheme theme,
                                                                 const Core::PaletteDef& pal) {
    // The values follow the field order of SubstructureInput. Depths below 1.5, including zero and
    // negative ones, are raised to 1.5 here, so the builders need no check of their own.
    const SubstructureInput in{Classify(node), std::max(static_cast<float>(node.PillarDepth), 1.5f),
                               PlacementSeed(node), MeshColors::ParseTileColors(pal)};
    MeshBuilder mb;
    switch (theme) {
    case ArchTheme::YingxianStarBronze:
        BuildYingxian(mb, in);
        break;
    case ArchTheme::DunhuangLotusArch:
        BuildDunhuang(mb, in);
        break;
    case ArchTheme::GuanghanWhiteJade:
        BuildGuanghan(mb, in);
        break;
    case ArchTheme::DamingSumeruImperial:
        BuildDaming(mb, in);
        break;
    default:
        // Serves every theme without a case above, so a newly added theme gets this form until it
        // has its own builder.
        BuildPenglai(mb, in);
        break;
    }
    // The node's Id is part of the name because the geometry depends on the node as well as on the
    // theme.
    return std::move(mb).ToMesh("Substructure_" + ThemeName(theme) + "_" + std::to_string(node.Id));
}

} // namespace Qiluan::Visuals

#include "visuals/TangMeshFactory.h"

#include "visuals/TangMeshFactoryColors.h"

#include <cmath>
#include <numbers>

namespace Qiluan::Visuals {

using MeshColors::Lerp;
using MeshColors::Parse;
using MeshColors::Rgb;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The stair is designed rising towards +x and turned in quarter turns about y; boxes stay axis-aligned,
// so a quarter turn swaps their x and z sizes instead of rotating them.
struct StairFrame {
    int quarterTurns = 0; // 0: +x, 1: +z, 2: -x, 3: -z

    static StairFrame For(Core::Int3 dir) {
        if (dir == Core::Int3::Forward) {
            return {1};
        }
        if (dir == Core::Int3::Left) {
            return {2};
        }
        if (dir == Core::Int3::Back) {
            return {3};
        }
        return {0};
    }
    glm::vec3 Center(const glm::vec3& p) const {
        switch (quarterTurns) {
        case 1:
            return {-p.z, p.y, p.x};
        case 2:
            return {-p.x, p.y, -p.z};
        case 3:
            return {p.z, p.y, -p.x};
        default:
            return p;
        }
    }
    // The box faces that point along -along, +along, -across and +across in this frame.
    uint8_t Faces(bool alongNeg, bool alongPos, bool acrossNeg, bool acrossPos) const {
        using MB = TangMeshFactory::MeshBuilder;
        // World face of each local direction, for quarter turns 0..3: (+along, -along, +across, -across).
        static constexpr uint8_t map[4][4] = {
            {MB::FacePosX, MB::FaceNegX, MB::FacePosZ, MB::FaceNegZ},
            {MB::FacePosZ, MB::FaceNegZ, MB::FaceNegX, MB::FacePosX},
            {MB::FaceNegX, MB::FacePosX, MB::FaceNegZ, MB::FacePosZ},
            {MB::FaceNegZ, MB::FacePosZ, MB::FacePosX, MB::FaceNegX},
        };
        const auto& m = map[quarterTurns & 3];
        return static_cast<uint8_t>((alongPos ? m[0] : 0) | (alongNeg ? m[1] : 0) | (acrossPos ? m[2] : 0) |
                                    (acrossNeg ? m[3] : 0));
    }
    glm::vec3 Size(float along, float high, float across) const {
        return quarterTurns % 2 == 1 ? glm::vec3(across, high, along) : glm::vec3(along, high, across);
    }
};

} // namespace

Engine::MeshData TangMeshFactory::BuildStairTile(Core::Int3 localDir, const Core::PaletteDef& pal) {
    const Color M = Parse(pal.MarbleTopHex, Rgb(0.96f, 0.92f, 0.85f));
    const Color V = Parse(pal.VermilionWallHex, Rgb(0.71f, 0.27f, 0.23f));
    const Color G = Parse(pal.GoldTrimHex, Rgb(0.9f, 0.72f, 0.36f));
    const Color T = Parse(pal.EaveTealHex, Rgb(0.16f, 0.48f, 0.44f));
    const StairFrame frame = StairFrame::For(localDir);
    MeshBuilder mb;
    // Every step stands on y = -0.5; the fifth is flush with the walking surface. The steps run exactly
    // between the side walls' inner faces, and faces that lie against a wall or the next step are not made:
    // a face sharing a plane with another shows as a flickering striped band.
    constexpr float wallInner = 0.41f;
    for (int i = 1; i <= 5; ++i) {
        const auto fi = static_cast<float>(i);
        const uint8_t faces = static_cast<uint8_t>(MeshBuilder::FaceTop | MeshBuilder::FaceBottom |
                                                   frame.Faces(true, i == 5, false, false));
        mb.AddBox(frame.Center({0.2f * fi - 0.6f, 0.1f * fi - 0.5f, 0}),
                  frame.Size(0.2f, 0.2f * fi, 2.0f * wallInner), M, Lerp(M, V, 0.16f), V * 0.7f, 1, 0.92f,
                  0.74f, faces);
    }
    for (const float s : {-1.0f, 1.0f}) {
        mb.AddBox(frame.Center({0, -0.04f, 0.46f * s}), frame.Size(1, 0.94f, 0.1f), M, T * 0.95f, V * 0.7f,
                  0.98f, 0.92f, 0.75f);
        mb.AddBox(frame.Center({0.42f, 0.52f, 0.46f * s}), {0.11f, 0.22f, 0.11f}, G, M, M, 1, 0.96f, 0.85f);
    }
    return std::move(mb).ToMesh("TangStair");
}

Engine::MeshData TangMeshFactory::BuildWheelHandle(const Core::PaletteDef& pal) {
    const Color G = Parse(pal.GoldTrimHex, Rgb(0.96f, 0.78f, 0.38f));
    const Color J = Parse(pal.JadeAccentHex, Rgb(0.32f, 0.94f, 0.76f));
    const Color darkBronze = Rgb(0.42f, 0.27f, 0.16f);
    MeshBuilder mb;
    mb.AddPrism({0, 0, 0}, 0.68f, 0.68f, 0.14f, 8, G, darkBronze, 0.96f);
    mb.AddPrism({0, 0.02f, 0}, 0.56f, 0.56f, 0.18f, 8, J, J * 0.86f, 0.98f);
    for (int i = 0; i < 4; ++i) {
        const float theta = (static_cast<float>(i) * 90.0f + 45.0f) * Pi / 180.0f;
        const float c = std::cos(theta), s = std::sin(theta);
        // The joint blocks stay axis-aligned although they lie on diagonals; for i = 0 the block
        // sits at about (0.52, 0, 0.52) and its knob at (0.68, 0, 0.68).
        mb.AddBox({0.74f * c, 0, 0.74f * s}, {0.2f, 0.11f, 0.2f}, G, G, darkBronze, 0.92f, 0.96f, 0.8f);
        mb.AddPrism({0.96f * c, 0, 0.96f * s}, 0.15f, 0.13f, 0.22f, 8, J * 1.12f, G, 1);
        // The finial starts at 0.08, inside the knob that ends at 0.11.
        mb.AddPrism({0.96f * c, 0.13f, 0.96f * s}, 0.1f, 0.02f, 0.1f, 8, G * 1.18f, G, 1);
    }
    return std::move(mb).ToMesh("TangArmillaryRing");
}

// A cube with a gold belt round its waist and rows of jade studs.
Engine::MeshData TangMeshFactory::BuildSliderHandle(const Core::PaletteDef& pal) {
    const Color G = Parse(pal.GoldTrimHex, Rgb(0.96f, 0.78f, 0.38f));
    const Color J = Parse(pal.JadeAccentHex, Rgb(0.32f, 0.94f, 0.76f));
    const Color V = Parse(pal.VermilionWallHex, Rgb(0.71f, 0.27f, 0.23f));
    MeshBuilder mb;
    mb.AddBox({0, 0, 0}, {0.54f, 0.54f, 0.54f}, G, V, V * 0.7f, 0.98f, 0.94f, 0.78f);
    // The belt stands 0.03 out from the cube's faces.
    mb.AddBox({0, 0, 0}, {0.6f, 0.14f, 0.6f}, G * 1.05f, G, G * 0.8f, 1, 0.96f, 0.8f);
    // Studs on the -x, -z and +y faces, the three the camera sees.
    for (const float k : {-1.0f, 0.0f, 1.0f}) {
        const float c = 0.15f * k;
        // Studs reach from 0.26 to 0.32 out: 0.01 into the cube, whose face is at 0.27, and 0.02
        // beyond the belt, so the middle stud isn't buried by it.
        mb.AddBox({-0.29f, c, 0}, {0.06f, 0.085f, 0.085f}, J, J, J, 1, 0.96f, 0.8f);
        mb.AddBox({0, c, -0.29f}, {0.085f, 0.085f, 0.06f}, J, J, J, 1, 0.96f, 0.8f);
        mb.AddBox({c, 0.29f, 0}, {0.085f, 0.06f, 0.085f}, J, J, J, 1, 0.96f, 0.8f);
    }
    return std::move(mb).ToMesh("JadeSliderHandle");
}

// Stacked upwards: plinths from 0.5 to 0.6, posts from 0.58 to 1.34, lintel from 1.31 to 1.45,
// then the roof. A change to one height has to be carried on to its neighbours or the overlaps
// open up.
Engine::MeshData TangMeshFactory::BuildMoonGate(const Core::PaletteDef& pal) {
    const Color G = Parse(pal.GoldTrimHex, Rgb(0.95f, 0.78f, 0.36f));
    const Color T = Parse(pal.EaveTealHex, Rgb(0.16f, 0.5f, 0.46f));
    const Color M = Parse(pal.MarbleTopHex, Rgb(0.96f, 0.93f, 0.87f));
    const Color gateRed = Rgb(0.76f, 0.28f, 0.26f);
    MeshBuilder mb;
    for (const float x : {-0.36f, 0.36f}) {
        mb.AddBox({x, 0.55f, 0}, {0.22f, 0.1f, 0.26f}, M, M, M, 0.98f, 0.96f, 0.8f);
    }
    for (const float x : {-0.36f, 0.36f}) {
        mb.AddBox({x, 0.96f, 0}, {0.14f, 0.76f, 0.18f}, gateRed, gateRed, gateRed * 0.7f, 0.94f, 0.96f, 0.8f);
    }
    mb.AddBox({0, 1.38f, 0}, {0.98f, 0.14f, 0.24f}, T, T, T * 0.7f, 0.84f, 0.96f, 0.8f);
    // The plaque spans z from -0.15 to -0.11, so its back is set into the lintel, whose face lies
    // at -0.12.
    mb.AddBox({0, 1.41f, -0.13f}, {0.42f, 0.12f, 0.04f}, G * 1.1f, gateRed, G, 1, 0.96f, 0.8f);
    AddTangSweepingRoof(mb, 1.46f, 1.72f, 0.62f, 0.14f, 0.06f, G * 1.08f, T, true);
    // A thin jade sheet filling the opening between the posts.
    mb.AddBox({0, 0.94f, 0}, {0.54f, 0.74f, 0.045f}, Rgb(0.36f, 0.94f, 0.84f), Rgb(0.28f, 0.86f, 0.78f),
              Rgb(0.22f, 0.65f, 0.64f), 1, 0.96f, 0.8f);
    // The hip roof stops at a 0.28 square ridge and is open there; seen from above the sky would show
    // through, so a flat ridge cap closes it.
    mb.AddBox({0, 1.745f, 0}, {0.34f, 0.05f, 0.34f}, G * 1.12f, G, G * 0.8f, 1, 0.96f, 0.8f);
    return std::move(mb).ToMesh("TangMoonGate");
}

// Three shrinking layers, each sunk into the one below. The lowest starts at 0.5025, a hair above
// the 0.5 level, so its underside doesn't coincide with a surface there.
Engine::MeshData TangMeshFactory::BuildSealSigil(const Color& primaryColor, const Color& rimColor) {
    MeshBuilder mb;
    mb.AddPrism({0, 0.53f, 0}, 0.4f, 0.36f, 0.055f, 8, rimColor, rimColor * 0.85f, 0.98f);
    mb.AddBox({0, 0.57f, 0}, {0.36f, 0.05f, 0.36f}, primaryColor, primaryColor * 0.92f, primaryColor * 0.7f,
              1, 0.96f, 0.8f);
    mb.AddBox({0, 0.605f, 0}, {0.18f, 0.03f, 0.18f}, rimColor * 1.1f, rimColor, rimColor, 1, 0.96f, 0.8f);
    return std::move(mb).ToMesh("ImperialSealSigil");
}

// An octagonal base, two rings of eight petals and a bud above them. The petals use the radial
// direction (c, s) for their reach and its perpendicular for their width.
Engine::MeshData TangMeshFactory::BuildLotusCrown(const Core::PaletteDef& pal) {
    const Color G = Parse(pal.GoldTrimHex, Rgb(0.98f, 0.82f, 0.38f));
    const Color J = Parse(pal.JadeAccentHex, Rgb(0.38f, 0.96f, 0.8f));
    const Color M = Parse(pal.MarbleTopHex, Rgb(0.98f, 0.95f, 0.9f));
    const Color petalPink = Rgb(1.0f, 0.84f, 0.74f);
    MeshBuilder mb;
    mb.AddPrism({0, 0.58f, 0}, 0.46f, 0.38f, 0.14f, 8, M, G, 0.98f);
    // Each petal is two one-sided triangles back to back, brighter in front.
    for (int i = 0; i < 8; ++i) {
        const float theta = (static_cast<float>(i) / 8.0f) * 2.0f * Pi;
        const float c = std::cos(theta), s = std::sin(theta);
        const glm::vec3 p1{0.18f * c + 0.12f * s, 0.64f, 0.18f * s - 0.12f * c};
        const glm::vec3 p2{0.18f * c - 0.12f * s, 0.64f, 0.18f * s + 0.12f * c};
        const glm::vec3 q{0.48f * c, 0.96f, 0.48f * s};
        // For i = 0 the base runs from (0.18, 0.64, -0.12) to (0.18, 0.64, 0.12) and the tip is
        // (0.48, 0.96, 0). This triangle faces outwards and down, the next one inwards and up.
        mb.AddTri(p1, q, p2, G * 1.1f, 1);
        mb.AddTri(p2, q, p1, G * 0.86f, 0.85f);
    }
    // The inner ring is turned by half a step, 22.5 degrees, so its petals stand in the gaps of
    // the outer ring, steeper and higher.
    for (int j = 0; j < 8; ++j) {
        const float theta = ((static_cast<float>(j) + 0.5f) / 8.0f) * 2.0f * Pi;
        const float c = std::cos(theta), s = std::sin(theta);
        const glm::vec3 p1{0.12f * c + 0.085f * s, 0.68f, 0.12f * s - 0.085f * c};
        const glm::vec3 p2{0.12f * c - 0.085f * s, 0.68f, 0.12f * s + 0.085f * c};
        const glm::vec3 q{0.32f * c, 1.05f, 0.32f * s};
        mb.AddTri(p1, q, p2, petalPink, 1);
        mb.AddTri(p2, q, p1, G * 0.92f, 0.88f);
    }
    // The jade bud is a double cone.
    mb.AddPrism({0, 1.24f, 0}, 0.13f, 0.01f, 0.16f, 8, J * 1.15f, G, 1);
    mb.AddPrism({0, 1.08f, 0}, 0.01f, 0.13f, 0.16f, 8, G, J, 1);
    return std::move(mb).ToMesh("GoldenLotusCrown");
}

// Pole, amber body and gold cap overlap in height: 0 to 0.42, 0.37 to 0.55 and 0.535 to 0.625.
Engine::MeshData TangMeshFactory::BuildLantern(const Core::PaletteDef& pal) {
    const Color G = Parse(pal.GoldTrimHex, Rgb(0.95f, 0.78f, 0.36f));
    const Color darkWood = Rgb(0.32f, 0.22f, 0.16f);
    const Color amber = Rgb(1.0f, 0.82f, 0.44f);
    MeshBuilder mb;
    mb.AddBox({0, 0.21f, 0}, {0.048f, 0.42f, 0.048f}, darkWood, darkWood, darkWood, 0.85f, 0.96f, 0.8f);
    mb.AddPrism({0, 0.46f, 0}, 0.105f, 0.125f, 0.18f, 6, amber, amber, 1);
    mb.AddPrism({0, 0.58f, 0}, 0.16f, 0.025f, 0.09f, 6, G * 1.1f, G * 0.9f, 0.98f);
    return std::move(mb).ToMesh("TangLantern");
}

} // namespace Qiluan::Visuals

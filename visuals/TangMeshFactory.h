// Procedural meshes of the palace world and the protagonist, built from flat-shaded solid primitives
// whose vertex alpha carries a baked ambient-occlusion factor. Pure CPU code: the renderer uploads the
// result.
#pragma once

#include "core/Int3.h"
#include "core/LevelDefinition.h"
#include "engine/MeshData.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Qiluan::Visuals {

// RGBA colour; multiplying by a factor scales all four channels (alpha is replaced by AO anyway).
using Color = glm::vec4;

class TangMeshFactory {
public:
    TangMeshFactory() = delete;

    // Collects flat faces (no vertex is shared between two faces) with a colour per vertex whose alpha is
    // the clamped AO of the call, never a transparency. Corners are listed so that cross(b - a, c - a)
    // points out of the solid, i.e. clockwise seen from outside in the left-handed scene frame.
    class MeshBuilder {
    public:
        std::vector<glm::vec3> Verts;
        std::vector<glm::vec3> Norms;
        std::vector<glm::vec4> Colors;
        std::vector<int32_t> Tris;

        // The colour's RGB with alpha = ao clamped to [0.35, 1].
        static glm::vec4 WithAo(const Color& col, float ao);

        void AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                     const Color& col, float ao = 1.0f);
        // a and d on the lower edge get botCol/botAo, b and c on the upper edge topCol/topAo.
        void AddQuadGradient(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                             const Color& botCol, const Color& topCol, float botAo, float topAo);
        void AddTri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& col,
                    float ao = 1.0f);
        // Six faces: top, bottom (always AO 0.55), -z, +z, -x, +x; the sides darken towards the bottom.
        void AddBox(const glm::vec3& center, const glm::vec3& size, const Color& topCol, const Color& sideCol,
                    const Color& bottomCol, float topAo = 1.0f, float sideTopAo = 0.96f,
                    float sideBotAo = 0.8f);
        void AddBox(const glm::vec3& center, const glm::vec3& size, const Color& col, float ao = 1.0f);
        // Which faces of a box to emit: faces that lie against another part's face are left out, since two
        // faces in one plane flicker against each other in the depth buffer.
        enum BoxFace : uint8_t {
            FaceTop = 1,
            FaceBottom = 2,
            FaceNegZ = 4,
            FacePosZ = 8,
            FaceNegX = 16,
            FacePosX = 32,
            AllFaces = 63,
        };
        void AddBox(const glm::vec3& center, const glm::vec3& size, const Color& topCol, const Color& sideCol,
                    const Color& bottomCol, float topAo, float sideTopAo, float sideBotAo, uint8_t faces);
        // An n-sided frustum about the up axis; radiusTop 0 makes a cone. Caps are fans interleaved with
        // the side quads.
        void AddPrism(const glm::vec3& center, float radiusBottom, float radiusTop, float height, int sides,
                      const Color& topCol, const Color& sideCol, float ao = 1.0f, float rotOffsetDeg = 0.0f);

        // An inverted six-sided rock, flat on top at topY and pointed at topY - length; the seed turns and
        // jitters it so that neighbouring rocks differ.
        void AddFloatingCrag(float topY, float length, float topRadius, const Color& rockMain,
                             const Color& rockHighlight, const Color& goldVein, int32_t seed);
        // One open storey: four corner piers, a gold-topped cap, arch spandrels and a base slab.
        void AddOpenArchTier(float topY, float height, float halfW, const Color& stoneCol,
                             const Color& trimCol, const Color& goldCol);
        // Four wooden posts with gold-topped brace rings every 1.25 units.
        void AddHangingStilts(float topY, float height, float offset, const Color& woodCol,
                              const Color& goldCol, const Color& braceCol);

        // Copies the lists into a named engine mesh with freshly computed bounds.
        Engine::MeshData ToMesh(const std::string& name) const&;
        // The same from a builder that is done: its lists are moved, not copied.
        Engine::MeshData ToMesh(const std::string& name) &&;
    };

    // Palace tiles and the substructures that hang below them (walking surface at y = 0.5).
    static Engine::MeshData BuildPalaceTile(Core::TileVisualStyle style, const Core::PaletteDef& pal,
                                            Core::ArchTheme theme = Core::ArchTheme::HangingTemplePenglai);
    static Engine::MeshData BuildArchitecturalSubstructure(const Core::NodeDef& node, Core::ArchTheme theme,
                                                           const Core::PaletteDef& pal);
    // Twelve bracket blocks in a ring just under an eave.
    static void AddDougongBand(MeshBuilder& mb, float y, float offset, const Color& gold,
                               const Color& accent);
    // |7 Id + 13 x + 19 z| in wrapping 32-bit arithmetic.
    static int32_t PlacementSeed(const Core::NodeDef& node);

    // Roofed pavilions; the number of eave tiers follows from the theme alone, tier is accepted but unused.
    static Engine::MeshData BuildTangPagodaRoof(const Core::PaletteDef& pal, Core::ArchTheme theme,
                                                int tier = 1);
    // One square hip roof with upswept eave corners (nine quads), optionally with ridge knobs and corner
    // ornaments (eight boxes).
    static void AddTangSweepingRoof(MeshBuilder& mb, float y0, float y1, float halfW0, float halfW1,
                                    float cornerLift, const Color& tileGold, const Color& eaveTrim,
                                    bool addTileRibs);

    // Stairs, mechanism handles and the small props of special tiles.
    static Engine::MeshData BuildStairTile(Core::Int3 localDir, const Core::PaletteDef& pal);
    static Engine::MeshData BuildWheelHandle(const Core::PaletteDef& pal);
    static Engine::MeshData BuildSliderHandle(const Core::PaletteDef& pal);
    static Engine::MeshData BuildMoonGate(const Core::PaletteDef& pal);
    static Engine::MeshData BuildSealSigil(const Color& primaryColor, const Color& rimColor);
    static Engine::MeshData BuildLotusCrown(const Core::PaletteDef& pal);
    static Engine::MeshData BuildLantern(const Core::PaletteDef& pal);

    // The protagonist: body, halo and streamers are separate meshes so they can be animated apart.
    static Engine::MeshData BuildProtagonistMesh();
    static Engine::MeshData BuildProtagonistHaloMesh();
    static Engine::MeshData BuildProtagonistRibbonsMesh();

    // Curved-surface primitives of the protagonist.
    static void AddLatheBody(MeshBuilder& mb, std::span<const float> ys, std::span<const float> radii,
                             std::span<const Color> cols, int sides);
    static void AddSphere(MeshBuilder& mb, const glm::vec3& center, float rx, float ry, float rz, int rings,
                          int slices, const Color& topCol, const Color& botCol);
    static void AddTaperedLimb(MeshBuilder& mb, const glm::vec3& p0, const glm::vec3& p1, float r0, float r1,
                               int sides, const Color& c0, const Color& c1);
    static void AddSmoothSplineRibbon(MeshBuilder& mb, std::span<const glm::vec3> ctrl, float startWidth,
                                      float endWidth, const Color& startCol, const Color& endCol, int steps,
                                      const glm::vec3& biasAxis);
    // Uniform Catmull-Rom through every point; t is clamped to [0, 1].
    static glm::vec3 EvalCatmullRom(std::span<const glm::vec3> ctrl, float t);
    // An annulus in the x-y plane extruded along z, visible from both sides.
    static void AddVerticalRing(MeshBuilder& mb, const glm::vec3& center, float radius, float radialThick,
                                float depth, int segments, const Color& col);

    // The enumerator name used in mesh names ("HangingTemplePenglai"); unknown values print as numbers.
    static std::string ThemeName(Core::ArchTheme theme);
};

} // namespace Qiluan::Visuals

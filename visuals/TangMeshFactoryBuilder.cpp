#include "visuals/TangMeshFactory.h"

#include "visuals/TangMeshFactoryColors.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace Qiluan::Visuals {

namespace {

// Degenerate faces (coincident or collinear corners) keep a zero normal rather than a made-up one.
glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // The corner order decides which way a face looks: the normal points to the side from which a,
    // b, c run counter-clockwise. Its raw length is twice the triangle's area, so dividing without
    // the check would give NaN for an empty face.
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    return len > 0.00001f ? n / len : glm::vec3(0.0f);
}

constexpr float Pi = std::numbers::pi_v<float>;

} // namespace

using MeshBuilder = TangMeshFactory::MeshBuilder;

// Replaces col's alpha with the occlusion, held to 0.35 to 1: 0.2 becomes 0.35, 1.2 becomes 1.
// Red, green and blue pass unclamped, so a brightened colour may exceed 1.
glm::vec4 MeshBuilder::WithAo(const Color& col, float ao) {
    float a = ao;
    if (a < 0.35f) {
        a = 0.35f;
    } else if (a > 1.0f) {
        a = 1.0f;
    }
    return {col.r, col.g, col.b, a};
}

void MeshBuilder::AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                          const Color& col, float ao) {
    AddQuadGradient(a, b, c, d, col, col, ao, ao);
}

// Corners go round the face: a and d take the bottom colour, b and c the top one. The single
// normal comes from a, b and c, and d shares it even when it lies outside their plane.
void MeshBuilder::AddQuadGradient(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                  const glm::vec3& d, const Color& botCol, const Color& topCol, float botAo,
                                  float topAo) {
    // Has to be read before the inserts, as it is the index of corner a. With 8 vertices present
    // the triangles become 8, 9, 10 and 8, 10, 11, splitting the quad from a to c.
    const auto i = static_cast<int32_t>(Verts.size());
    const glm::vec3 n = FaceNormal(a, b, c);
    const glm::vec4 bot = WithAo(botCol, botAo);
    const glm::vec4 top = WithAo(topCol, topAo);
    Verts.insert(Verts.end(), {a, b, c, d});
    Norms.insert(Norms.end(), {n, n, n, n});
    Colors.insert(Colors.end(), {bot, top, top, bot});
    Tris.insert(Tris.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

void MeshBuilder::AddTri(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& col,
                         float ao) {
    const auto i = static_cast<int32_t>(Verts.size());
    const glm::vec3 n = FaceNormal(a, b, c);
    const glm::vec4 k = WithAo(col, ao);
    Verts.insert(Verts.end(), {a, b, c});
    Norms.insert(Norms.end(), {n, n, n});
    Colors.insert(Colors.end(), {k, k, k});
    Tris.insert(Tris.end(), {i, i + 1, i + 2});
}

void MeshBuilder::AddBox(const glm::vec3& center, const glm::vec3& size, const Color& topCol,
                         const Color& sideCol, const Color& bottomCol, float topAo, float sideTopAo,
                         float sideBotAo) {
    AddBox(center, size, topCol, sideCol, bottomCol, topAo, sideTopAo, sideBotAo, AllFaces);
}

void MeshBuilder::AddBox(const glm::vec3& center, const glm::vec3& size, const Color& topCol,
                         const Color& sideCol, const Color& bottomCol, float topAo, float sideTopAo,
                         float sideBotAo, uint8_t faces) {
    const glm::vec3 h = size * 0.5f;
    const float x0 = center.x - h.x, x1 = center.x + h.x;
    const float y0 = center.y - h.y, y1 = center.y + h.y;
    const float z0 = center.z - h.z, z1 = center.z + h.z;
    const Color sideBot = sideCol * 0.9f;

    if (faces & FaceTop) {
        AddQuad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, topCol, topAo);
    }
    if (faces & FaceBottom) {
        // No shadow is baked into the underside, and it keeps most of the side's colour: the shader darkens
        // whatever faces down, and a piece that a mechanism turns over must light its underside as the top
        // it has become, not show a dark hole.
        AddQuad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                MeshColors::Lerp(sideCol, bottomCol, 0.35f), sideBotAo);
    }
    if (faces & FaceNegZ) {
        AddQuadGradient({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, sideBot, sideCol, sideBotAo,
                        sideTopAo);
    }
    if (faces & FacePosZ) {
        AddQuadGradient({x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, sideBot, sideCol, sideBotAo,
                        sideTopAo);
    }
    if (faces & FaceNegX) {
        AddQuadGradient({x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, sideBot, sideCol, sideBotAo,
                        sideTopAo);
    }
    if (faces & FacePosX) {
        AddQuadGradient({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, sideBot, sideCol, sideBotAo,
                        sideTopAo);
    }
}

// Short form: the sides fade downwards to 0.88 of ao, and the underside takes 0.7 of the colour.
void MeshBuilder::AddBox(const glm::vec3& center, const glm::vec3& size, const Color& col, float ao) {
    AddBox(center, size, col, col, col * 0.7f, ao, ao, ao * 0.88f);
}

void MeshBuilder::AddPrism(const glm::vec3& center, float radiusBottom, float radiusTop, float height,
                           int sides, const Color& topCol, const Color& sideCol, float ao,
                           float rotOffsetDeg) {
    if (sides <= 0) {
        return;
    }
    const glm::vec3 top = center + glm::vec3(0.0f, height / 2.0f, 0.0f);
    const glm::vec3 bot = center - glm::vec3(0.0f, height / 2.0f, 0.0f);
    const float rot = rotOffsetDeg * Pi / 180.0f;
    auto ring = [&](const glm::vec3& c, float r, int k) {
        const float theta = rot + (static_cast<float>(k) / static_cast<float>(sides)) * 2.0f * Pi;
        return c + glm::vec3(std::cos(theta) * r, 0.0f, std::sin(theta) * r);
    };
    const Color sideBot = sideCol * 0.88f;
    for (int i = 0; i < sides; ++i) {
        const glm::vec3 t0 = ring(top, radiusTop, i), t1 = ring(top, radiusTop, i + 1);
        const glm::vec3 b0 = ring(bot, radiusBottom, i), b1 = ring(bot, radiusBottom, i + 1);
        AddQuadGradient(b0, t0, t1, b1, sideBot, sideCol, ao * 0.84f, ao);
        if (radiusTop > 0.001f) {
            AddTri(top, t1, t0, topCol, ao);
        }
        if (radiusBottom > 0.001f) {
            // Unshadowed for the same reason as a box's underside.
            AddTri(bot, b0, b1, sideBot, ao * 0.84f);
        }
    }
}

// Hangs a six-sided rock below a flat top at topY: an outer ring, a narrower one 42% of length
// further down, and a tip at full length. The irregularities derive from the seed, so equal
// arguments give the same rock.
void MeshBuilder::AddFloatingCrag(float topY, float length, float topRadius, const Color& rockMain,
                                  const Color& rockHighlight, const Color& goldVein, int32_t seed) {
    // Seed arithmetic wraps in 32 bits; remainders keep the sign of the dividend like C++'s %.
    auto wrap = [](int64_t v) {
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    };
    const float beta = static_cast<float>(seed) * 0.37f;
    glm::vec3 topRing[6];
    glm::vec3 midRing[6];
    Color sideCol[6];
    for (int i = 0; i < 6; ++i) {
        const float theta = beta + (static_cast<float>(i) / 6.0f) * 2.0f * Pi;
        // Jitters the corner's radius. Seed 1 gives 17 % 10 = 7 at corner 0, so u = 7 * 0.028 +
        // 0.86 = 1.056. Remainders from 0 to 9 keep u within 0.86 to 1.112; negative ones can
        // lower it to 0.608.
        const int32_t jitterStep = wrap(wrap(17LL * seed) + 31LL * i) % 10;
        const float u = static_cast<float>(jitterStep) * 0.028f + 0.86f;
        topRing[i] = {u * std::cos(theta) * topRadius, topY, u * std::sin(theta) * topRadius};
        // The lower ring is turned by 0.14 radians and alternates 0.06 up and down, which twists
        // the side faces.
        midRing[i] = {u * std::cos(theta + 0.14f) * topRadius * 0.68f,
                      topY - 0.42f * length + ((i % 2 == 1) ? 0.06f : -0.06f),
                      u * std::sin(theta + 0.14f) * topRadius * 0.68f};
        sideCol[i] = (i % 2 == 0) ? rockMain : MeshColors::Lerp(rockMain, rockHighlight, 0.45f);
    }
    // Moves the tip off centre: seed 5 gives x = (2 - 1) * 0.06 = 0.06 and z = (1 - 1) * 0.06 = 0.
    const glm::vec3 tip{static_cast<float>((seed % 3) - 1) * 0.06f, topY - length,
                        static_cast<float>(((seed / 3) % 3) - 1) * 0.06f};
    const glm::vec3 topCenter{0.0f, topY, 0.0f};
    // Needs both rings complete, since face 5 wraps round to corner 0.
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        AddTri(topCenter, topRing[j], topRing[i], rockHighlight, 0.9f);
        AddQuadGradient(midRing[i], topRing[i], topRing[j], midRing[j], sideCol[i] * 0.82f, sideCol[i], 0.78f,
                        0.94f);
        AddTri(tip, midRing[i], midRing[j], sideCol[i] * 0.68f, 0.64f);
    }
    // A gold band from 0.125 to 0.035 below the top. 21 degrees are about 0.367 radians, close to
    // beta's 0.37 per seed step, so for small seeds its corners nearly follow the rock's.
    AddPrism({0.0f, topY - 0.08f, 0.0f}, topRadius * 0.88f, topRadius * 0.96f, 0.09f, 6, goldVein, goldVein,
             0.96f, static_cast<float>(seed) * 21.0f);
}

// An open storey of four posts between two plates, with brackets under the upper one. halfW is the
// outer half width of the posts: for 0.5 the posts span 0.34 to 0.5 and the brackets 0.18 to 0.38,
// so they overlap by 0.04.
void MeshBuilder::AddOpenArchTier(float topY, float height, float halfW, const Color& stoneCol,
                                  const Color& trimCol, const Color& goldCol) {
    const float c = halfW - 0.08f;
    const float q = halfW - 0.22f;
    const Color stoneDark = stoneCol * 0.7f;
    constexpr int corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& corner : corners) {
        const auto sx = static_cast<float>(corner[0]);
        const auto sz = static_cast<float>(corner[1]);
        AddBox({sx * c, topY - height / 2.0f, sz * c}, {0.16f, height, 0.16f}, stoneCol, stoneCol, stoneDark,
               0.92f, 0.94f, 0.76f);
    }
    AddBox({0.0f, topY - 0.11f, 0.0f}, {2.06f * halfW, 0.16f, 2.06f * halfW}, goldCol, trimCol,
           trimCol * 0.7f, 0.94f, 0.9f, 0.74f);
    const float sy = topY - 0.28f;
    for (const float s : {-1.0f, 1.0f}) {
        // At 0.152 thick against the post's 0.16, the brackets' faces lie 0.004 inside the post's
        // and don't coincide with them.
        AddBox({s * q, sy, -c}, {0.2f, 0.22f, 0.152f}, stoneCol, stoneCol, stoneDark, 0.86f, 0.96f, 0.8f);
        AddBox({s * q, sy, c}, {0.2f, 0.22f, 0.152f}, stoneCol, stoneCol, stoneDark, 0.86f, 0.96f, 0.8f);
        AddBox({-c, sy, s * q}, {0.152f, 0.22f, 0.2f}, stoneCol, stoneCol, stoneDark, 0.86f, 0.96f, 0.8f);
        AddBox({c, sy, s * q}, {0.152f, 0.22f, 0.2f}, stoneCol, stoneCol, stoneDark, 0.86f, 0.96f, 0.8f);
    }
    AddBox({0.0f, topY - height + 0.06f, 0.0f}, {2.0f * halfW, 0.1f, 2.0f * halfW}, trimCol, stoneCol,
           stoneCol * 0.65f, 0.84f, 0.96f, 0.8f);
}

void MeshBuilder::AddHangingStilts(float topY, float height, float offset, const Color& woodCol,
                                   const Color& goldCol, const Color& braceCol) {
    constexpr int corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& corner : corners) {
        AddPrism({static_cast<float>(corner[0]) * offset, topY - height / 2.0f,
                  static_cast<float>(corner[1]) * offset},
                 0.062f, 0.068f, height, 6, woodCol, woodCol, 0.92f);
    }
    const Color braceDark = braceCol * 0.7f;
    // Beams run 0.075 * offset past the post centres at both ends, so they cross at the corners.
    const float span = 2.15f * offset;
    // Rings every 1.25 units from 0.85 below the top, none closer than 0.25 to the foot. Each ring's height
    // is computed afresh and kept clear of that limit by a small margin: a ring that would sit exactly on
    // it is left out whatever the rounding, so a stilt 1.1 high never gets a brace.
    const float lowest = topY - height + 0.25f;
    // With height 3 the limit is 2.75 below the top: rings at 0.85 and 2.1 are built, and the
    // next, at 3.35, ends the loop.
    for (int ring = 0;; ++ring) {
        const float y = topY - 0.85f - 1.25f * static_cast<float>(ring);
        if (!(y > lowest + 0.001f)) {
            break;
        }
        AddBox({0.0f, y, -offset}, {span, 0.08f, 0.08f}, goldCol, braceCol, braceDark, 0.88f, 0.96f, 0.8f);
        AddBox({0.0f, y, offset}, {span, 0.08f, 0.08f}, goldCol, braceCol, braceDark, 0.88f, 0.96f, 0.8f);
        AddBox({-offset, y, 0.0f}, {0.08f, 0.08f, span}, goldCol, braceCol, braceDark, 0.88f, 0.96f, 0.8f);
        AddBox({offset, y, 0.0f}, {0.08f, 0.08f, span}, goldCol, braceCol, braceDark, 0.88f, 0.96f, 0.8f);
    }
}

// Converts a copy, so this builder keeps its geometry and can go on growing.
Engine::MeshData MeshBuilder::ToMesh(const std::string& name) const& {
    return MeshBuilder(*this).ToMesh(name);
}

Engine::MeshData MeshBuilder::ToMesh(const std::string& name) && {
    Engine::MeshData mesh;
    mesh.Name = name;
    mesh.Positions = std::move(Verts);
    mesh.Normals = std::move(Norms);
    mesh.Colors = std::move(Colors);
    mesh.Indices.assign(Tris.begin(), Tris.end());
    // A moved-from vector has unspecified content; clearing leaves the builder empty, and the next
    // face starts at index 0 again.
    Verts.clear();
    Norms.clear();
    Colors.clear();
    Tris.clear();
    mesh.RecalculateBounds();
    return mesh;
}

// A value that matches no case is returned as its decimal number.
std::string TangMeshFactory::ThemeName(Core::ArchTheme theme) {
    switch (theme) {
    case Core::ArchTheme::HangingTemplePenglai:
        return "HangingTemplePenglai";
    case Core::ArchTheme::YingxianStarBronze:
        return "YingxianStarBronze";
    case Core::ArchTheme::DunhuangLotusArch:
        return "DunhuangLotusArch";
    case Core::ArchTheme::GuanghanWhiteJade:
        return "GuanghanWhiteJade";
    case Core::ArchTheme::DamingSumeruImperial:
        return "DamingSumeruImperial";
    }
    return std::to_string(static_cast<int32_t>(theme));
}

} // namespace Qiluan::Visuals

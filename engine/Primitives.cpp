/*
 * Meshes are built by appending vertices through AddVertex and then index triples through
 * AddTriangleFacing, which picks the winding from an outward direction, so the builders need not
 * care about corner order. Faces and caps get their own vertices to keep normals flat, and round
 * shapes repeat their first column so the texture can close at u = 1. The builders finish by
 * recalculating the bounds, which must come after the last vertex.
 */
#include "engine/Primitives.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace Qiluan::Engine {

namespace {

// Pushes one entry to each of the four vertex arrays so they stay the same length and one index
// addresses them all. Vertices start white.
uint32_t AddVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.Positions.push_back(p);
    m.Normals.push_back(n);
    m.Colors.emplace_back(1.0f);
    m.UVs.push_back(uv);
    return static_cast<uint32_t>(m.Positions.size() - 1);
}

// In our left-handed frame a triangle (a, b, c) is clockwise seen from outside exactly when
// cross(b - a, c - a) points outwards; order the indices so that holds.
void AddTriangleFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
    const glm::vec3 pa = m.Positions[a], pb = m.Positions[b], pc = m.Positions[c];
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) and outward (0,0,-1), the cross product is (0,0,1)
    // and the dot product -1, so the triangle is stored as a, c, b. Only the sign matters, so
    // outward need not be unit length.
    if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0.0f) {
        std::swap(b, c);
    }
    m.Indices.insert(m.Indices.end(), {a, b, c});
}

// A square face of half-size h centred on c with outward normal n and the viewer's up vector u.
void AddFace(MeshData& m, glm::vec3 c, glm::vec3 n, glm::vec3 u, float h) {
    // n and u must be perpendicular unit vectors, or the face is skewed or collapses. For n =
    // (0,0,-1) and u = (0,1,0) this gives (1,0,0).
    const glm::vec3 r = glm::cross(u, -n); // right as seen by a viewer looking at the face
    const uint32_t bl = AddVertex(m, c - r * h - u * h, n, {0, 0});
    const uint32_t tl = AddVertex(m, c - r * h + u * h, n, {0, 1});
    const uint32_t tr = AddVertex(m, c + r * h + u * h, n, {1, 1});
    const uint32_t br = AddVertex(m, c + r * h - u * h, n, {1, 0});
    AddTriangleFacing(m, bl, tl, tr, n);
    AddTriangleFacing(m, bl, tr, br, n);
}

} // namespace

namespace Primitives {

MeshData Cube() {
    MeshData m;
    m.Name = "Cube";
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    AddFace(m, 0.5f * x, x, y, 0.5f);
    AddFace(m, -0.5f * x, -x, y, 0.5f);
    // The top and bottom take ±z as their up vector, because y is parallel to their normal and the
    // cross product in AddFace would be zero.
    AddFace(m, 0.5f * y, y, z, 0.5f);
    AddFace(m, -0.5f * y, -y, -z, 0.5f);
    AddFace(m, 0.5f * z, z, y, 0.5f);
    AddFace(m, -0.5f * z, -z, y, 0.5f);
    m.RecalculateBounds();
    return m;
}

MeshData Quad() {
    MeshData m;
    m.Name = "Quad";
    AddFace(m, glm::vec3(0.0f), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), 0.5f);
    m.RecalculateBounds();
    return m;
}

MeshData Sphere(int segments) {
    MeshData m;
    m.Name = "Sphere";
    // The lower limits keep the shape solid for small, zero or negative input. The default of 24
    // gives 24 columns and 12 bands, which is 13 rings of 25 vertices, 325 in all.
    const int lon = std::max(segments, 3);
    const int lat = std::max(segments / 2, 2);
    const float pi = glm::pi<float>();
    for (int i = 0; i <= lat; ++i) {
        const float theta = pi * static_cast<float>(i) / static_cast<float>(lat); // from the north pole
        // The extra column at j = lon has the same position as j = 0 but u = 1. Without it the
        // last strip would run the texture backwards from 23/24 to 0.
        for (int j = 0; j <= lon; ++j) {
            const float phi = 2.0f * pi * static_cast<float>(j) / static_cast<float>(lon);
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi));
            AddVertex(m, 0.5f * n, n, {static_cast<float>(j) / lon, 1.0f - static_cast<float>(i) / lat});
        }
    }
    const auto at = [&](int i, int j) {
        return static_cast<uint32_t>(i * (lon + 1) + j);
    };
    for (int i = 0; i < lat; ++i) {
        for (int j = 0; j < lon; ++j) {
            const uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            // The sphere is centred on the origin, so the middle of a patch also serves as its
            // outward direction.
            const glm::vec3 centre =
                0.25f * (m.Positions[a] + m.Positions[b] + m.Positions[c] + m.Positions[d]);
            // In the first band a and b are both the north pole, so this triangle would have no
            // area. In the last band c and d meet at the south pole, which drops the other one.
            if (i != 0) {
                AddTriangleFacing(m, a, b, c, centre);
            }
            if (i != lat - 1) {
                AddTriangleFacing(m, a, c, d, centre);
            }
        }
    }
    m.RecalculateBounds();
    return m;
}

MeshData Cylinder(int segments) {
    MeshData m;
    m.Name = "Cylinder";
    const int n = std::max(segments, 3);
    const float pi = glm::pi<float>();
    // Each column adds a bottom and then a top vertex, so column j owns indices 2j and 2j + 1. The
    // side loop below relies on that order.
    for (int j = 0; j <= n; ++j) {
        const float phi = 2.0f * pi * static_cast<float>(j) / static_cast<float>(n);
        const glm::vec3 dir(std::cos(phi), 0.0f, std::sin(phi));
        AddVertex(m, 0.5f * dir + glm::vec3(0, -1, 0), dir, {static_cast<float>(j) / n, 0.0f});
        AddVertex(m, 0.5f * dir + glm::vec3(0, 1, 0), dir, {static_cast<float>(j) / n, 1.0f});
    }
    for (int j = 0; j < n; ++j) {
        const uint32_t b0 = 2 * j, t0 = 2 * j + 1, b1 = 2 * j + 2, t1 = 2 * j + 3;
        // The sum of two neighbouring side normals points out through the middle of the strip,
        // even with only three sides.
        const glm::vec3 out = m.Normals[b0] + m.Normals[b1];
        AddTriangleFacing(m, b0, t0, t1, out);
        AddTriangleFacing(m, b0, t1, b1, out);
    }
    for (float sy : {1.0f, -1.0f}) {
        const glm::vec3 normal(0, sy, 0);
        const uint32_t centre = AddVertex(m, glm::vec3(0, sy, 0), normal, {0.5f, 0.5f});
        // Taken after the centre vertex is added, so it is the index of the first rim vertex. The
        // n + 1 rim vertices keep first + j + 1 in range for the last triangle of the fan.
        const uint32_t first = static_cast<uint32_t>(m.Positions.size());
        for (int j = 0; j <= n; ++j) {
            const float phi = 2.0f * pi * static_cast<float>(j) / static_cast<float>(n);
            const glm::vec3 dir(std::cos(phi), 0.0f, std::sin(phi));
            AddVertex(m, 0.5f * dir + glm::vec3(0, sy, 0), normal,
                      {0.5f + 0.5f * dir.x, 0.5f + 0.5f * dir.z});
        }
        for (int j = 0; j < n; ++j) {
            AddTriangleFacing(m, centre, first + j, first + j + 1, normal);
        }
    }
    m.RecalculateBounds();
    return m;
}

MeshData Build(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Cube:
        return Cube();
    case PrimitiveType::Sphere:
        return Sphere();
    case PrimitiveType::Cylinder:
        return Cylinder();
    case PrimitiveType::Quad:
        return Quad();
    }
    // Reached only by a value outside the enumerators, which yields a cube.
    return Cube();
}

} // namespace Primitives

} // namespace Qiluan::Engine

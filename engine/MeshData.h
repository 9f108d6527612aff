// Plain CPU mesh data: what procedural builders produce and what the renderer uploads.
#pragma once

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Qiluan::Engine {

struct Bounds {
    glm::vec3 Min{0.0f};
    glm::vec3 Max{0.0f};
    glm::vec3 Center() const { return (Min + Max) * 0.5f; }
    glm::vec3 Size() const { return Max - Min; }
};

struct MeshData {
    std::string Name;
    std::vector<glm::vec3> Positions;
    std::vector<glm::vec3> Normals;
    std::vector<glm::vec4> Colors; // RGBA; procedural architecture stores an AO factor in alpha
    std::vector<glm::vec2> UVs;    // optional texture coordinates, one per position when present
    std::vector<uint32_t> Indices; // triangle list, three per triangle
    Bounds LocalBounds;

    size_t VertexCount() const { return Positions.size(); }
    // Recomputes LocalBounds from the positions (zero box when empty).
    void RecalculateBounds() {
        if (Positions.empty()) {
            LocalBounds = {};
            return;
        }
        LocalBounds.Min = LocalBounds.Max = Positions.front();
        for (const glm::vec3& p : Positions) {
            LocalBounds.Min = glm::min(LocalBounds.Min, p);
            LocalBounds.Max = glm::max(LocalBounds.Max, p);
        }
    }
};

} // namespace Qiluan::Engine

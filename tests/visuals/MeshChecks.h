// Shared checks for procedural meshes: structural invariants and small geometric queries.
#pragma once

#include "engine/MeshData.h"
#include "visuals/TangMeshFactory.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace MeshChecks {

// Every architectural theme, in declaration order.
constexpr Qiluan::Core::ArchTheme AllThemes[] = {
    Qiluan::Core::ArchTheme::HangingTemplePenglai, Qiluan::Core::ArchTheme::YingxianStarBronze,
    Qiluan::Core::ArchTheme::DunhuangLotusArch, Qiluan::Core::ArchTheme::GuanghanWhiteJade,
    Qiluan::Core::ArchTheme::DamingSumeruImperial};

// Lists of equal length, whole triangles, indices in range and all used, finite data, AO in [0.35, 1],
// unit or zero normals, and small enough for 16-bit indices.
inline ::testing::AssertionResult WellFormed(const Qiluan::Engine::MeshData& m) {
    const size_t n = m.Positions.size();
    if (m.Normals.size() != n || m.Colors.size() != n) {
        return ::testing::AssertionFailure() << m.Name << ": list lengths differ";
    }
    if (n == 0 || m.Indices.empty() || m.Indices.size() % 3 != 0) {
        return ::testing::AssertionFailure() << m.Name << ": empty or partial triangle list";
    }
    if (n >= 65536) {
        return ::testing::AssertionFailure() << m.Name << ": " << n << " vertices do not fit 16-bit indices";
    }
    for (uint32_t i : m.Indices) {
        if (i >= n) {
            return ::testing::AssertionFailure() << m.Name << ": index " << i << " out of range";
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3& p = m.Positions[i];
        const glm::vec4& c = m.Colors[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return ::testing::AssertionFailure() << m.Name << ": vertex " << i << " not finite";
        }
        const float len = glm::length(m.Normals[i]);
        if (!(std::abs(len - 1.0f) < 1e-3f || len == 0.0f)) {
            return ::testing::AssertionFailure() << m.Name << ": normal " << i << " has length " << len;
        }
        if (!(c.a >= 0.35f && c.a <= 1.0f)) {
            return ::testing::AssertionFailure() << m.Name << ": AO " << c.a << " at vertex " << i;
        }
    }
    std::vector<bool> used(n, false);
    for (uint32_t i : m.Indices) {
        used[i] = true;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!used[i]) {
            return ::testing::AssertionFailure() << m.Name << ": vertex " << i << " belongs to no triangle";
        }
    }
    return ::testing::AssertionSuccess();
}

struct YRange {
    float Min = std::numeric_limits<float>::max();
    float Max = std::numeric_limits<float>::lowest();
};

// The y extent of vertices [first, first + count).
inline YRange YExtent(const Qiluan::Engine::MeshData& m, size_t first, size_t count) {
    YRange r;
    for (size_t i = first; i < first + count && i < m.Positions.size(); ++i) {
        r.Min = std::min(r.Min, m.Positions[i].y);
        r.Max = std::max(r.Max, m.Positions[i].y);
    }
    return r;
}

inline bool SameGeometry(const Qiluan::Engine::MeshData& a, const Qiluan::Engine::MeshData& b) {
    return a.Positions == b.Positions && a.Normals == b.Normals && a.Colors == b.Colors &&
           a.Indices == b.Indices;
}

// Box k of a mesh made only of boxes starting at vertex `first`: its axis-aligned extent.
struct BoxExtent {
    glm::vec3 Min;
    glm::vec3 Max;
};
inline BoxExtent BoxAt(const Qiluan::Engine::MeshData& m, size_t first, size_t count = 24) {
    BoxExtent e{m.Positions[first], m.Positions[first]};
    for (size_t i = first; i < first + count; ++i) {
        e.Min = glm::min(e.Min, m.Positions[i]);
        e.Max = glm::max(e.Max, m.Positions[i]);
    }
    return e;
}

} // namespace MeshChecks

#include "engine/LineRenderer.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"

#include <glm/geometric.hpp>

#include <utility>

namespace Qiluan::Engine {

// An index past the end is ignored; the list does not grow.
void LineRenderer::SetPosition(size_t index, glm::vec3 p) {
    if (index < _points.size()) {
        _points[index] = p;
    }
}

MeshData BuildLineRibbon(const std::vector<glm::vec3>& pts, bool loop, float startWidth, float endWidth,
                         Color startColor, Color endColor, glm::vec3 viewDir) {
    MeshData m;
    std::vector<glm::vec3> p;
    std::vector<float> along;
    BuildLineRibbon(pts, loop, startWidth, endWidth, startColor, endColor, viewDir, m, p, along);
    return m;
}

void BuildLineRibbon(const std::vector<glm::vec3>& pts, bool loop, float startWidth, float endWidth,
                     Color startColor, Color endColor, glm::vec3 viewDir, MeshData& m,
                     std::vector<glm::vec3>& p, std::vector<float>& along) {
    m.Name = "LineRibbon";
    m.Positions.clear();
    m.Normals.clear();
    m.Colors.clear();
    m.UVs.clear();
    m.Indices.clear();
    p.assign(pts.begin(), pts.end());
    if (loop && p.size() > 2) {
        p.push_back(p.front());
    }
    const size_t n = p.size();
    if (n < 2) {
        return;
    }
    along.assign(n, 0.0f);
    for (size_t i = 1; i < n; ++i) {
        along[i] = along[i - 1] + glm::length(p[i] - p[i - 1]);
    }
    const float total = along.back() > 0.0f ? along.back() : 1.0f;
    const glm::vec3 view = glm::normalize(viewDir);
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 tangent;
        if (loop && n > 2 && (i == 0 || i == n - 1)) {
            tangent = p[1] - p[n - 2];
        } else {
            tangent = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
        }
        glm::vec3 side = glm::cross(tangent, view);
        const float len = glm::length(side);
        side = len > 1e-8f ? side / len : glm::vec3(0, 1, 0);
        const float t = along[i] / total;
        const float halfWidth = 0.5f * (startWidth + (endWidth - startWidth) * t);
        const Color c = startColor + (endColor - startColor) * t;
        m.Positions.push_back(p[i] - side * halfWidth);
        m.Positions.push_back(p[i] + side * halfWidth);
        m.Normals.insert(m.Normals.end(), 2, -view);
        m.Colors.insert(m.Colors.end(), 2, c);
        m.UVs.push_back({t, 0.0f});
        m.UVs.push_back({t, 1.0f});
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        // Face the camera: clockwise as seen looking along viewDir.
        const glm::vec3 cr = glm::cross(m.Positions[b] - m.Positions[a], m.Positions[d] - m.Positions[a]);
        if (glm::dot(cr, -view) >= 0.0f) {
            m.Indices.insert(m.Indices.end(), {a, b, d, a, d, c});
        } else {
            m.Indices.insert(m.Indices.end(), {a, d, b, a, c, d});
        }
    }
}

bool LineRenderer::Prepare(const Camera& camera, DrawSource& out) {
    if (_points.size() < 2) {
        return false;
    }
    _next.WorldPoints.assign(_points.begin(), _points.end());
    if (!UseWorldSpace) {
        const glm::mat4 m = GetTransform().LocalToWorld();
        for (auto& p : _next.WorldPoints) {
            p = glm::vec3(m * glm::vec4(p, 1.0f));
        }
    }
    _next.Loop = Loop;
    _next.StartWidth = StartWidth;
    _next.EndWidth = EndWidth;
    _next.StartColor = StartColor;
    _next.EndColor = EndColor;
    _next.View = camera.GetTransform().Forward();
    if (!_mesh || !(_next == _built)) {
        BuildLineRibbon(_next.WorldPoints, Loop, StartWidth, EndWidth, StartColor, EndColor, _next.View,
                        _scratch, _loopPoints, _along);
        std::swap(_built, _next);
        if (_scratch.Indices.empty()) {
            _mesh.reset();
            return false;
        }
        if (!_mesh) {
            _mesh = Mesh::Create(MeshData{});
            _mesh->Dynamic = true;
        }
        _mesh->SwapData(_scratch);
    }
    out.MeshToDraw = _mesh.get();
    out.ObjectToWorld = glm::mat4(1.0f);
    return true;
}

} // namespace Qiluan::Engine

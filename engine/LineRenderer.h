// A polyline drawn as a camera-facing ribbon: world or local points, widths and colours from start to end.
#pragma once

#include "engine/Mesh.h"
#include "engine/Renderer.h"

#include <vector>

namespace Qiluan::Engine {

class LineRenderer : public Renderer {
public:
    bool UseWorldSpace = true; // false: points are in the object's local space
    bool Loop = false;         // join the last point back to the first
    float StartWidth = 0.1f;   // scene units, whatever the object's scale
    float EndWidth = 0.1f;
    Color StartColor{1.0f};
    Color EndColor{1.0f};

    void SetPositionCount(size_t count) { _points.resize(count, glm::vec3(0.0f)); }
    size_t PositionCount() const { return _points.size(); }
    void SetPosition(size_t index, glm::vec3 p);
    glm::vec3 GetPosition(size_t index) const { return _points.at(index); }
    void SetPositions(std::vector<glm::vec3> points) { _points = std::move(points); }
    const std::vector<glm::vec3>& Positions() const { return _points; }

    bool Prepare(const Camera& camera, DrawSource& out) override;
    // The ribbon as built by the last Prepare (world space).
    const Mesh* BuiltMesh() const { return _mesh.get(); }

private:
    // What the built ribbon was made from: an unchanged line is neither rebuilt nor uploaded again.
    struct RibbonInputs {
        std::vector<glm::vec3> WorldPoints;
        bool Loop = false;
        float StartWidth = 0.0f;
        float EndWidth = 0.0f;
        Color StartColor{0.0f};
        Color EndColor{0.0f};
        glm::vec3 View{0.0f};
        bool operator==(const RibbonInputs&) const = default;
    };

    std::vector<glm::vec3> _points;
    std::shared_ptr<Mesh> _mesh;
    RibbonInputs _built;
    RibbonInputs _next; // scratch, kept to reuse its storage
    MeshData _scratch;  // the previous ribbon's buffers, refilled by the next rebuild
    std::vector<glm::vec3> _loopPoints;
    std::vector<float> _along;
};

// Builds the ribbon triangles (two vertices per point, facing `viewDir`), colours lerped along the length.
MeshData BuildLineRibbon(const std::vector<glm::vec3>& worldPoints, bool loop, float startWidth,
                         float endWidth, Color startColor, Color endColor, glm::vec3 viewDir);
// The same into `out`, reusing its storage and the two scratch vectors (no allocation once they are large
// enough).
void BuildLineRibbon(const std::vector<glm::vec3>& worldPoints, bool loop, float startWidth, float endWidth,
                     Color startColor, Color endColor, glm::vec3 viewDir, MeshData& out,
                     std::vector<glm::vec3>& pointScratch, std::vector<float>& alongScratch);

} // namespace Qiluan::Engine

// Collects the visible renderers of a scene for one camera and orders them: opaque by state, then
// transparent back to front.
#pragma once

#include "engine/Math.h"

#include <cstdint>
#include <vector>

namespace Qiluan::Engine {

class Camera;
class Material;
class Mesh;
class PropertyBlock;
class Renderer;
class Scene;
class Shader;

struct DrawItem {
    const Mesh* MeshToDraw = nullptr;
    const Material* Mat = nullptr;
    const Shader* Shade = nullptr;
    const PropertyBlock* Block = nullptr; // null when the renderer has no overrides
    glm::mat4 ObjectToWorld{1.0f};
    int Queue = 0;
    float Depth = 0.0f; // distance along the camera's forward
    uint64_t Order = 0; // creation order, the final tie-break so sorting is stable and deterministic
};

struct RenderList {
    std::vector<DrawItem> Opaque;      // queue < 2500: by queue, then shader, material, mesh
    std::vector<DrawItem> Transparent; // queue >= 2500: by queue, then far to near
    void Clear() {
        Opaque.clear();
        Transparent.clear();
    }
};

// Renderers on inactive objects, disabled renderers and those without material, shader or mesh are left out.
void BuildRenderList(Scene& scene, const Camera& camera, RenderList& out);

} // namespace Qiluan::Engine

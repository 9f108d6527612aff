// Collects the visible renderers of a scene for one camera and orders them: opaque by state, then
// transparent back to front.
#pragma once

#include "engine/MaterialProperties.h"
#include "engine/Math.h"
#include "engine/MeshData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qiluan::Engine {

class Camera;
class Material;
class Mesh;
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
    float Depth = 0.0f;         // distance along the camera's forward
    uint64_t Order = 0;         // creation order, the final tie-break so sorting is stable and deterministic
    bool SeeThrough = false;    // also drawn as a silhouette where something nearer hides it
    Color SilhouetteTint{1.0f}; // that silhouette's colour
};

struct RenderList {
    std::vector<DrawItem> Opaque;      // queue < 2500: by queue, then shader, material, mesh
    std::vector<DrawItem> Transparent; // queue >= 2500: by queue, then far to near
    std::vector<DrawItem> SeeThrough; // silhouettes, drawn after the opaque pass where their depth test fails
    // Runs of small transparent meshes merged into one draw each (see BuildRenderList). The meshes and
    // their scratch data are kept between frames, so a steady frame merges without allocating.
    std::vector<std::shared_ptr<Mesh>> BatchMeshes;
    std::vector<MeshData> BatchScratch;
    size_t BatchesUsed = 0;
    PropertyBlock WhiteTint; // the merged draws' _Color: the tints are in their vertex colours
    void Clear() {
        Opaque.clear();
        Transparent.clear();
        SeeThrough.clear();
    }
};

// Renderers on inactive objects, disabled renderers and those without material, shader or mesh are left out.
// Consecutive transparent draws (after sorting) of small meshes whose shader allows tint batching, whose
// materials differ at most in _Color and whose overrides are at most a _Color, become one draw.
void BuildRenderList(Scene& scene, const Camera& camera, RenderList& out);

// Largest mesh (in vertices) that tint batching merges; bigger ones are cheaper drawn on their own.
inline constexpr size_t MaxTintBatchVertices = 128;
// Largest merged draw; a longer run is split.
inline constexpr size_t MaxTintBatchRunVertices = 2048;

} // namespace Qiluan::Engine

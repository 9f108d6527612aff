/*
 * Turns a scene into two sorted draw lists for one camera. Objects are walked in scene order,
 * unusable renderers are dropped, and Prepare supplies the mesh and matrix for the rest. The queue
 * value then picks the list, and each list is sorted by its own keys. Items hold plain pointers to
 * meshes, materials and property blocks, so the result is usable only while those stay alive.
 */
#include "engine/RenderList.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <algorithm>

namespace Qiluan::Engine {

void BuildRenderList(Scene& scene, const Camera& camera, RenderList& out) {
    out.Clear();
    const glm::vec3 camPos = camera.GetTransform().Position();
    const glm::vec3 camFwd = camera.GetTransform().Forward();
    uint64_t order = 0;
    for (GameObject* o : scene.Objects()) {
        if (o->IsDestroyPending() || !o->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& c : o->Components()) {
            auto* r = dynamic_cast<Renderer*>(c.get());
            if (!r || !r->Enabled()) {
                continue;
            }
            const Material* mat = r->GetMaterial().get();
            if (!mat || !mat->GetShader()) {
                continue;
            }
            DrawSource src;
            // Prepare may rebuild geometry, so it runs after the cheaper checks, and src is filled
            // only once it has returned.
            if (!r->Prepare(camera, src) || !src.MeshToDraw) {
                continue;
            }
            DrawItem item;
            item.MeshToDraw = src.MeshToDraw;
            item.Mat = mat;
            item.Shade = mat->GetShader().get();
            item.Block = r->HasPropertyBlock() ? &r->GetPropertyBlock() : nullptr;
            item.ObjectToWorld = src.ObjectToWorld;
            item.Queue = mat->RenderQueueValue();
            const glm::vec3 centre =
                glm::vec3(src.ObjectToWorld * glm::vec4(src.MeshToDraw->LocalBounds().Center(), 1.0f));
            // Depth is measured along the view direction from the centre of the mesh bounds, not
            // the object's origin. With the camera at the origin facing +z, a centre at (3,0,4)
            // has depth 4, not 5.
            item.Depth = glm::dot(centre - camPos, camFwd);
            // Counts accepted items across both lists, so no two share a value and the unstable
            // std::sort still gives one definite result for ties.
            item.Order = order++;
            (item.Queue < 2500 ? out.Opaque : out.Transparent).push_back(item);
        }
    }
    // Opaque: group state changes (shader, then material, then mesh); depth does not matter with z-buffer.
    std::sort(out.Opaque.begin(), out.Opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.Queue != b.Queue) {
            return a.Queue < b.Queue;
        }
        // Comparing addresses is enough to bring equal shaders together, but which shader comes
        // first can differ between runs.
        if (a.Shade != b.Shade) {
            return a.Shade < b.Shade;
        }
        if (a.Mat->Id() != b.Mat->Id()) {
            return a.Mat->Id() < b.Mat->Id();
        }
        if (a.MeshToDraw != b.MeshToDraw) {
            return a.MeshToDraw < b.MeshToDraw;
        }
        return a.Order < b.Order;
    });
    // Transparent: far to near so blending composes correctly; equal depth keeps creation order.
    std::sort(out.Transparent.begin(), out.Transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.Queue != b.Queue) {
            return a.Queue < b.Queue;
        }
        if (a.Depth != b.Depth) {
            return a.Depth > b.Depth;
        }
        return a.Order < b.Order;
    });
}

} // namespace Qiluan::Engine

/*
 * Hands its mesh and the object's transform to the render list, or declines when there is nothing
 * to draw.
 */
#include "engine/MeshRenderer.h"

#include "engine/GameObject.h"

namespace Qiluan::Engine {

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : _mesh(std::move(mesh)) {
    SetMaterial(std::move(material));
}

bool MeshRenderer::Prepare(const Camera& /*camera*/, DrawSource& out) {
    if (!_mesh || _mesh->Data().Indices.empty()) {
        return false;
    }
    // A raw pointer: this renderer's shared_ptr keeps the mesh alive while it is drawn.
    out.MeshToDraw = _mesh.get();
    out.ObjectToWorld = GetTransform().LocalToWorld();
    return true;
}

} // namespace Qiluan::Engine

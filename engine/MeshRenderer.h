// Draws one Mesh with the renderer's material at its scene object's transform.
#pragma once

#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace Qiluan::Engine {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

    const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

    bool Prepare(const Camera& camera, DrawSource& out) override;

private:
    std::shared_ptr<Mesh> _mesh;
};

} // namespace Qiluan::Engine

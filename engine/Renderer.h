// Base of every drawable component: a shared material plus optional per-renderer property overrides.
#pragma once

#include "engine/Component.h"
#include "engine/Material.h"

#include <glm/mat4x4.hpp>

#include <memory>

namespace Qiluan::Engine {

class Camera;
class Mesh;

// What the renderer draws for one renderer this frame.
struct DrawSource {
    const Mesh* MeshToDraw = nullptr;
    glm::mat4 ObjectToWorld{1.0f};
};

class Renderer : public Component {
public:
    const std::shared_ptr<Material>& GetMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }

    // Overrides for this renderer only; the shared material is left untouched.
    void SetPropertyBlock(const PropertyBlock& block) { _block = block; }
    PropertyBlock& GetPropertyBlock() { return _block; }
    const PropertyBlock& GetPropertyBlock() const { return _block; }
    bool HasPropertyBlock() const { return !_block.Empty(); }

    // Drawn a second time, as a flat tinted silhouette, wherever something nearer hides it: for what the
    // player must never lose behind the architecture (the protagonist, the guidance beacon).
    bool SeeThrough = false;
    // The silhouette's colour and strength (alpha), times the material's texture alpha where it has one.
    Color SilhouetteTint{0.62f, 0.95f, 0.92f, 0.6f};

    // Lets the renderer rebuild camera-dependent geometry (lines, particles) and name what to draw.
    // Returns false when there is nothing to draw.
    virtual bool Prepare(const Camera& camera, DrawSource& out) = 0;

private:
    std::shared_ptr<Material> _material;
    PropertyBlock _block;
};

} // namespace Qiluan::Engine

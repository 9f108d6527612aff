// Box and sphere colliders on scene objects, and ray casts that return every hit, nearest first.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

#include <optional>
#include <vector>

namespace Qiluan::Engine {

class Collider : public Component {
public:
    // Distance along the (unit) ray to the first surface hit within maxDistance, in world units.
    virtual std::optional<float> Raycast(const Ray& ray, float maxDistance) const = 0;
};

// An oriented box: Center and Size in the object's local space; follows rotation and (non-uniform) scale.
class BoxCollider : public Collider {
public:
    glm::vec3 Center{0.0f};
    glm::vec3 Size{1.0f};
    std::optional<float> Raycast(const Ray& ray, float maxDistance) const override;
};

// A sphere: Center local; the world radius is Radius times the largest absolute axis of the world scale.
class SphereCollider : public Collider {
public:
    glm::vec3 Center{0.0f};
    float Radius = 0.5f;
    std::optional<float> Raycast(const Ray& ray, float maxDistance) const override;
};

struct RaycastHit {
    Collider* HitCollider = nullptr; // valid until the end of the frame
    GameObjectHandle Object;
    float Distance = 0.0f;
    glm::vec3 Point{0.0f};
};

class Scene;

namespace Physics {
// Every enabled collider on an active object hit within maxDistance, sorted nearest first (ties by object
// creation order). Transforms are read as they are now, so there is nothing to synchronise first.
std::vector<RaycastHit> RaycastAll(const Scene& scene, const Ray& ray, float maxDistance);
} // namespace Physics

} // namespace Qiluan::Engine

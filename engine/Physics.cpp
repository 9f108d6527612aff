/*
 * RaycastAll normalises the direction once, walks the scene's objects, asks each enabled collider
 * for a distance and sorts what comes back. The box test moves the ray into local space and clips
 * it against three pairs of planes, while the sphere test solves a quadratic in world space. Both
 * depend on a unit direction: the box returns the ray parameter as a distance, and the sphere
 * drops the quadratic's leading coefficient.
 */
#include "engine/Physics.h"

#include "engine/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Qiluan::Engine {

std::optional<float> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
    const glm::mat4 toWorld = GetTransform().LocalToWorld();
    // The determinant is the volume scale, so a zero scale on one axis is enough to make the
    // matrix impossible to invert. A uniform scale of 0.00005 gives about 1.25e-13 and also counts
    // as flat.
    if (std::abs(glm::determinant(toWorld)) < 1e-12f) {
        return std::nullopt; // flattened to nothing: cannot be hit
    }
    // In the box's local frame the ray stays affine, so its parameter is still the world distance.
    const glm::mat4 toLocal = glm::inverse(toWorld);
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.Origin, 1.0f));
    // Leave d unnormalised, or distances turn local. With a unit box scaled by 2 and a ray from x
    // = -5 along +x, o is -2.5 and d is 0.5, so t0 = (-0.5 + 2.5) / 0.5 = 4, the world distance to
    // the face at x = -1.
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.Direction, 0.0f));
    const glm::vec3 lo = Center - 0.5f * glm::abs(Size);
    const glm::vec3 hi = Center + 0.5f * glm::abs(Size);
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of planes would divide by almost zero. It is either between
        // them along its whole length or misses the box.
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) {
            return std::nullopt;
        }
    }
    // A ray that starts inside a collider does not hit it.
    if (tEnter < 0.0f || tEnter > maxDistance) {
        return std::nullopt;
    }
    return tEnter;
}

std::optional<float> SphereCollider::Raycast(const Ray& ray, float maxDistance) const {
    const Transform& t = GetTransform();
    const glm::vec3 centre = t.TransformPoint(Center);
    const glm::vec3 s = glm::abs(t.LossyScale());
    const float r = Radius * std::max({s.x, s.y, s.z});
    if (r <= 0.0f) {
        return std::nullopt;
    }
    const glm::vec3 oc = ray.Origin - centre;
    // With a unit direction the hit solves t² + 2bt + c = 0. Starting 5 units before the centre of
    // a sphere of radius 1, b = -5, c = 24 and disc = 1, so the nearer root is 4.
    const float b = glm::dot(oc, ray.Direction);
    const float c = glm::dot(oc, oc) - r * r;
    if (c < 0.0f) {
        return std::nullopt; // starts inside
    }
    const float disc = b * b - c;
    if (disc < 0.0f) {
        return std::nullopt;
    }
    // Since c is not negative here, both roots share a sign, and a negative nearer root means the
    // whole sphere lies behind the origin.
    const float hit = -b - std::sqrt(disc);
    if (hit < 0.0f || hit > maxDistance) {
        return std::nullopt;
    }
    return hit;
}

namespace Physics {

std::vector<RaycastHit> RaycastAll(const Scene& scene, const Ray& ray, float maxDistance) {
    std::vector<RaycastHit> hits;
    Ray unit = ray;
    const float len = glm::length(ray.Direction);
    if (len < 1e-12f || maxDistance <= 0.0f) {
        return hits;
    }
    unit.Direction /= len;
    for (GameObject* o : scene.Objects()) {
        // Objects waiting for destruction stay in the scene's list until the flush, so they have
        // to be skipped here.
        if (o->IsDestroyPending() || !o->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& c : o->Components()) {
            auto* collider = dynamic_cast<Collider*>(c.get());
            if (!collider || !collider->Enabled() || collider->IsDestroyPending()) {
                continue;
            }
            if (auto d = collider->Raycast(unit, maxDistance)) {
                hits.push_back(RaycastHit{collider, o->Handle(), *d, unit.GetPoint(*d)});
            }
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.Distance < b.Distance; });
    return hits;
}

} // namespace Physics

} // namespace Qiluan::Engine

/*
 * Maps between world space, camera space and screen pixels for an orthographic view. The view
 * matrix undoes the camera's position and rotation, and the projection matrix then scales a box of
 * half-height OrthographicSize into clip space. Picking and labelling skip the matrix product:
 * ScreenPointToRay and WorldToScreenPoint do the same scaling by hand, so a change to the framing
 * in ProjectionMatrix has to be made in both of them as well. The width comes from the aspect
 * ratio of the scene's current screen size, read again on each call, so a resize needs no
 * notification.
 */
#include "engine/Camera.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

#include <algorithm>

namespace Qiluan::Engine {

glm::ivec2 Camera::PixelSize() const {
    // Clamped per component, so an 800x0 screen becomes 800x1 and the divisions by size in Aspect
    // and ScreenPointToRay stay finite.
    return glm::max(GetScene().ScreenSize(), glm::ivec2(1));
}

float Camera::Aspect() const {
    const glm::ivec2 s = PixelSize();
    return static_cast<float>(s.x) / static_cast<float>(s.y);
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The conjugate equals the inverse for a unit quaternion. The transform's scale is left out,
    // so scaling the camera object does not zoom the view.
    const glm::mat4 rotInv = glm::mat4_cast(glm::conjugate(t.Rotation()));
    glm::mat4 translate(1.0f);
    // glm is column-major, so column 3 holds the translation. It is applied before the rotation:
    // an unrotated camera at z = -10 sees the world origin at z = +10.
    translate[3] = glm::vec4(-t.Position(), 1.0f);
    return rotInv * translate;
}

glm::mat4 Camera::ProjectionMatrix() const {
    // The camera frame is left-handed like the scene and GL's clip space (z into the screen), so no axis
    // flips: triangles keep their on-screen winding, and clockwise is front-facing.
    const float halfH = std::max(OrthographicSize, 1e-6f);
    const float halfW = halfH * Aspect();
    // Equal clip distances would divide by zero below. A negative NearClip needs no special case,
    // since the difference alone counts.
    const float depth = (FarClip - NearClip) != 0.0f ? (FarClip - NearClip) : 1e-6f;
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / halfW;
    p[1][1] = 1.0f / halfH;
    p[2][2] = 2.0f / depth;
    // With near 1 and far 5 the depth is 4, the scale 0.5 and this offset -1.5, so z = 1 lands on
    // -1 and z = 5 on +1.
    p[3][2] = -(FarClip + NearClip) / depth;
    p[3][3] = 1.0f;
    return p;
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel) const {
    const glm::vec2 size = glm::vec2(PixelSize());
    const float halfH = OrthographicSize;
    const float halfW = halfH * Aspect();
    // Maps 0..size to -1..+1. On an 800x600 screen with OrthographicSize 5, pixel (800, 300) gives
    // (1, 0), which is 6.67 units right of the camera's axis and level with it.
    const glm::vec2 ndc = pixel / size * 2.0f - 1.0f;
    const Transform& t = GetTransform();
    const glm::quat rot = t.Rotation();
    const glm::vec3 local(ndc.x * halfW, ndc.y * halfH, NearClip);
    Ray ray;
    ray.Origin = t.Position() + rot * local;
    // The rays of an orthographic camera are parallel, so the pixel moves the origin and leaves
    // the direction alone.
    ray.Direction = glm::normalize(rot * glm::vec3(0, 0, 1));
    return ray;
}

// Inverse of ScreenPointToRay for x and y. Nothing is clamped: points outside the view give pixels
// outside the screen, and points behind the camera give a negative z. The z is measured from the
// camera, not from the near plane.
glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec3 v = glm::vec3(ViewMatrix() * glm::vec4(world, 1.0f));
    const glm::vec2 size = glm::vec2(PixelSize());
    const float halfH = OrthographicSize;
    const float halfW = halfH * Aspect();
    return {(v.x / halfW * 0.5f + 0.5f) * size.x, (v.y / halfH * 0.5f + 0.5f) * size.y, v.z};
}

} // namespace Qiluan::Engine

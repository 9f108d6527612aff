// Scene-frame math helpers: left-handed (x right, y up, z forward); Euler angles apply z, then x, then y.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Qiluan::Engine {

using Color = glm::vec4; // straight RGBA, 0..1

// Euler angles in degrees (x, y, z): rotate about Z, then about X, then about Y.
glm::quat EulerToQuat(glm::vec3 eulerDegrees);
// Inverse of EulerToQuat; x in [-90, 90], y and z in [0, 360).
glm::vec3 QuatToEuler(glm::quat q);

// Translation * rotation * scale.
glm::mat4 ComposeTrs(glm::vec3 position, glm::quat rotation, glm::vec3 scale);

struct Ray {
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, 1.0f}; // unit length
    glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

} // namespace Qiluan::Engine

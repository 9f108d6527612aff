#include "engine/Math.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Qiluan::Engine {

glm::quat EulerToQuat(glm::vec3 e) {
    const glm::vec3 r = glm::radians(e);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied to a vector right to left: z first, then x, then y.
    return glm::normalize(qy * qx * qz);
}

static float Wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    if (d >= 359.9999f) {
        d = 0.0f;
    }
    return d;
}

glm::vec3 QuatToEuler(glm::quat q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) {
        return m[col][row];
    };
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: z and y turn about the same axis; put it all into y.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {glm::degrees(x), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::mat4 ComposeTrs(glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

} // namespace Qiluan::Engine

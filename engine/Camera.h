// Orthographic camera: looks along its +z, sized by half-height; converts screen pixels (y up) to rays.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Qiluan::Engine {

class Camera : public Component {
public:
    float OrthographicSize = 5.0f; // half the visible height in scene units
    float NearClip = 0.3f;         // may be negative: the view volume then starts behind the camera
    float FarClip = 1000.0f;
    Color BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool ClearColor = true; // false: keep what is there, clear depth only

    // Pixel size of the target (the scene's screen size) and width / height.
    glm::ivec2 PixelSize() const;
    float Aspect() const;

    glm::mat4 ViewMatrix() const;       // world -> camera (x right, y up, z forward)
    glm::mat4 ProjectionMatrix() const; // camera -> GL clip space (z from near -> -1 to far -> +1)
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // Pixel (origin bottom-left, y up) -> ray starting on the near plane, along the camera's forward.
    Ray ScreenPointToRay(glm::vec2 pixel) const;
    // World -> (pixel x, pixel y, distance in front of the camera).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
};

} // namespace Qiluan::Engine

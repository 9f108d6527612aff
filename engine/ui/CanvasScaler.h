// Scales a canvas with the screen size against a reference resolution, blending width and height matching.
#pragma once

#include "engine/ui/UiTypes.h"

namespace Qiluan::Engine::UI {

struct CanvasScaler {
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f; // 0 width, 1 height
    float referencePixelsPerUnit = 100.0f;

    // Screen pixels per reference pixel: 2^lerp(log2(w / refW), log2(h / refH), match).
    float ScaleFactor(float screenWidth, float screenHeight) const;
};

} // namespace Qiluan::Engine::UI

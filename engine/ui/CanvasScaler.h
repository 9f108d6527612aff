// Scales a canvas with the screen size against a reference resolution, blending width and height matching.
#pragma once

#include "engine/ui/UiTypes.h"

namespace Qiluan::Engine::UI {

struct CanvasScaler {
    glm::vec2 ReferenceResolution{1080.0f, 1920.0f};
    float MatchWidthOrHeight = 0.5f; // 0 width, 1 height
    float ReferencePixelsPerUnit = 100.0f;

    // Screen pixels per reference pixel: 2^lerp(log2(w / refW), log2(h / refH), match).
    float ScaleFactor(float screenWidth, float screenHeight) const;
};

} // namespace Qiluan::Engine::UI

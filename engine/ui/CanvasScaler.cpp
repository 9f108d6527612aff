#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace Qiluan::Engine::UI {

float CanvasScaler::ScaleFactor(float screenWidth, float screenHeight) const {
    // A zero-sized (minimised) screen keeps factor 1 instead of producing infinities.
    if (screenWidth <= 0.0f || screenHeight <= 0.0f || ReferenceResolution.x <= 0.0f ||
        ReferenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    const float lw = std::log2(screenWidth / ReferenceResolution.x);
    const float lh = std::log2(screenHeight / ReferenceResolution.y);
    return std::exp2(lw + (lh - lw) * MatchWidthOrHeight);
}

} // namespace Qiluan::Engine::UI

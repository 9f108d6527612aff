#include "services/SafeAreaInsets.h"

#include <algorithm>

namespace Qiluan::Services {

Engine::UI::Rect SafeRectFromInsets(glm::vec2 screen, const std::optional<SafeAreaInsets>& insets) {
    if (!insets) {
        return {};
    }
    // A negative inset is a measuring fault, not a screen larger than the window.
    const float left = static_cast<float>(std::max(insets->Left, 0));
    const float top = static_cast<float>(std::max(insets->Top, 0));
    const float right = static_cast<float>(std::max(insets->Right, 0));
    const float bottom = static_cast<float>(std::max(insets->Bottom, 0));
    const float width = screen.x - left - right;
    const float height = screen.y - top - bottom;
    if (width <= 0.0f || height <= 0.0f) {
        return {};
    }
    return {left, bottom, width, height};
}

#ifndef __ANDROID__
std::optional<SafeAreaInsets> PlatformSafeAreaInsets() {
    return std::nullopt;
}
#endif

} // namespace Qiluan::Services

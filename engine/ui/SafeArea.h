// The device's safe area in screen pixels (origin bottom-left); desktop SDL reports none, so the full screen.
#pragma once

#include "engine/ui/UiTypes.h"

namespace Qiluan::Engine::UI {

inline Rect DeviceSafeArea(int screenWidth, int screenHeight) {
    return {0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
}

} // namespace Qiluan::Engine::UI

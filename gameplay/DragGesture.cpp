// Pointer travel to mechanism steps.
#include "gameplay/DragGesture.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Gameplay {

void DragGesture::Begin(int mechId, glm::vec2 pointer) {
    _mechId = mechId;
    _startScreen = pointer;
    _anchorScreen = pointer;
    _movedStep = false;
}

std::optional<Core::Move> DragGesture::Drag(glm::vec2 pointer, float screenWidth) {
    if (!_mechId) {
        return std::nullopt;
    }
    const float d = (pointer.x - _anchorScreen.x) + VerticalWeight * (pointer.y - _anchorScreen.y);
    const float threshold = std::max(ThresholdPixels, ThresholdScreenFraction * screenWidth);
    if (std::abs(d) < threshold) {
        return std::nullopt;
    }
    _anchorScreen = pointer;
    _movedStep = true;
    return Core::Move::Operate(*_mechId, d > 0.0f ? 1 : -1);
}

std::optional<Core::Move> DragGesture::Release(glm::vec2 pointer) {
    const std::optional<int> mechId = _mechId;
    _mechId.reset();
    if (!mechId || _movedStep || glm::length(pointer - _startScreen) >= TapRadiusPixels) {
        return std::nullopt;
    }
    return Core::Move::Operate(*mechId, 1);
}

} // namespace Qiluan::Gameplay

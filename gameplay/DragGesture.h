// A press on a mechanism handle followed to its release: a drag turns the mechanism one step each time the
// pointer has travelled far enough, a short tap turns it forward.
#pragma once

#include "core/PuzzleMove.h"
#include "engine/Math.h"

#include <optional>

namespace Qiluan::Gameplay {

class DragGesture {
public:
    static constexpr float ThresholdPixels = 34.0f;
    static constexpr float ThresholdScreenFraction = 0.055f;
    static constexpr float VerticalWeight = 0.65f;
    static constexpr float TapRadiusPixels = 28.0f;

    // A press landed on the handle of `mechId`.
    void Begin(int mechId, glm::vec2 pointer);
    void Cancel() { _mechId.reset(); }
    bool IsActive() const { return _mechId.has_value(); }

    // The pointer, still held, is at `pointer`: a step once it has travelled the threshold (the larger of
    // a fixed distance and a share of the screen width) from where the last step was taken.
    std::optional<Core::Move> Drag(glm::vec2 pointer, float screenWidth);
    // The pointer was released at `pointer`: a forward step when no step was dragged and the pointer stayed
    // near the press. The gesture ends either way.
    std::optional<Core::Move> Release(glm::vec2 pointer);

private:
    std::optional<int> _mechId;
    glm::vec2 _startScreen{0.0f};
    glm::vec2 _anchorScreen{0.0f};
    bool _movedStep = false;
};

} // namespace Qiluan::Gameplay

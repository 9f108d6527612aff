// Layout rectangle of a UI element: anchors into the parent, pivot, position, size, local scale and rotation.
#pragma once

#include "engine/ui/UiTypes.h"

namespace Qiluan::Engine::UI {

struct RectTransform {
    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    glm::vec2 Pivot{0.5f, 0.5f};
    // Pivot position relative to the pivot-weighted point between the anchors.
    glm::vec2 AnchoredPosition{};
    // Size added to the anchor span (the whole size when both anchors coincide).
    glm::vec2 SizeDelta{100.0f, 100.0f};
    glm::vec2 LocalScale{1.0f, 1.0f};
    float LocalRotationDeg = 0.0f; // about the pivot, counter-clockwise

    // Corners relative to the anchor corners.
    glm::vec2 OffsetMin() const { return AnchoredPosition - SizeDelta * Pivot; }
    glm::vec2 OffsetMax() const { return AnchoredPosition + SizeDelta * (glm::vec2{1.0f, 1.0f} - Pivot); }
    void SetOffsetMin(glm::vec2 value);
    void SetOffsetMax(glm::vec2 value);

    // Both anchors at one normalised point, given size, centred on it (or at `position` from it).
    void AnchorAt(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = {});
    // Stretched over the parent, inset by the given offsets.
    void Stretch(glm::vec2 offsetMin = {}, glm::vec2 offsetMax = {});
};

// The element's rectangle in its parent's frame, given the parent's rectangle in that frame.
Rect ComputeRect(const RectTransform& t, const Rect& parent);

// Pivot point of the rectangle computed above.
glm::vec2 PivotPoint(const RectTransform& t, const Rect& rect);

// Map from the element's frame to its parent's: scale and rotation about the pivot.
Affine2 LocalToParent(const RectTransform& t, const Rect& rect);

} // namespace Qiluan::Engine::UI

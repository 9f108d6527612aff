// Layout rectangle of a UI element: anchors into the parent, pivot, position, size, local scale and rotation.
#pragma once

#include "engine/ui/UiTypes.h"

namespace Qiluan::Engine::UI {

struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Pivot position relative to the pivot-weighted point between the anchors.
    Vec2 anchoredPosition{};
    // Size added to the anchor span (the whole size when both anchors coincide).
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 localScale{1.0f, 1.0f};
    float localRotationDeg = 0.0f; // about the pivot, counter-clockwise

    // Corners relative to the anchor corners.
    Vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vec2{1.0f, 1.0f} - pivot); }
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);

    // Both anchors at one normalised point, given size, centred on it (or at `position` from it).
    void AnchorAt(Vec2 anchor, Vec2 size, Vec2 position = {});
    // Stretched over the parent, inset by the given offsets.
    void Stretch(Vec2 offsetMin = {}, Vec2 offsetMax = {});
};

// The element's rectangle in its parent's frame, given the parent's rectangle in that frame.
Rect ComputeRect(const RectTransform& t, const Rect& parent);

// Pivot point of the rectangle computed above.
Vec2 PivotPoint(const RectTransform& t, const Rect& rect);

// Map from the element's frame to its parent's: scale and rotation about the pivot.
Affine2 LocalToParent(const RectTransform& t, const Rect& rect);

} // namespace Qiluan::Engine::UI

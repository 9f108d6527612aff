/*
 * Converts anchors, pivot, size and position into a rectangle inside the parent, and builds the
 * rotation and scale about the pivot, which ComputeRect leaves out.
 */
#include "engine/ui/RectTransform.h"

namespace Qiluan::Engine::UI {

// Moves the lower-left corner and keeps the upper-right: with pivot 0.5 and a shift of 10, the
// size drops by 10 and the position rises by 5.
void RectTransform::SetOffsetMin(Vec2 value) {
    const Vec2 offset = value - OffsetMin();
    sizeDelta = sizeDelta - offset;
    anchoredPosition = anchoredPosition + offset * (Vec2{1.0f, 1.0f} - pivot);
}

void RectTransform::SetOffsetMax(Vec2 value) {
    const Vec2 offset = value - OffsetMax();
    sizeDelta = sizeDelta + offset;
    anchoredPosition = anchoredPosition + offset * pivot;
}

void RectTransform::AnchorAt(Vec2 anchor, Vec2 size, Vec2 position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

// Uses the current pivot, so set that first.
void RectTransform::Stretch(Vec2 offsetMin, Vec2 offsetMax) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = offsetMax - offsetMin;
    anchoredPosition = offsetMin + sizeDelta * pivot;
}

// Stretched with offsets 10 and -20 and pivot 0.5 in a parent 100 wide, size is 70, the pivot
// lands at 45 and the left edge at 10.
Rect ComputeRect(const RectTransform& t, const Rect& parent) {
    const Vec2 psize = parent.Size();
    const Vec2 size = (t.anchorMax - t.anchorMin) * psize + t.sizeDelta;
    const Vec2 reference = parent.Min() + Lerp(t.anchorMin, t.anchorMax, t.pivot) * psize;
    const Vec2 pivotPos = reference + t.anchoredPosition;
    const Vec2 min = pivotPos - size * t.pivot;
    return {min.x, min.y, size.x, size.y};
}

Vec2 PivotPoint(const RectTransform& t, const Rect& rect) {
    return rect.Min() + rect.Size() * t.pivot;
}

Affine2 LocalToParent(const RectTransform& t, const Rect& rect) {
    if (t.localScale == Vec2{1.0f, 1.0f} && t.localRotationDeg == 0.0f)
        return {};
    const Vec2 p = PivotPoint(t, rect);
    // Reads right to left: pivot to the origin, scale, rotate, then back.
    return Affine2::Translate(p) * Affine2::Rotate(t.localRotationDeg) * Affine2::Scale(t.localScale) *
           Affine2::Translate(Vec2{} - p);
}

} // namespace Qiluan::Engine::UI

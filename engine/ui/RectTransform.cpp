#include "engine/ui/RectTransform.h"

#include <glm/common.hpp>

namespace Qiluan::Engine::UI {

void RectTransform::SetOffsetMin(glm::vec2 value) {
    const glm::vec2 offset = value - OffsetMin();
    SizeDelta = SizeDelta - offset;
    AnchoredPosition = AnchoredPosition + offset * (glm::vec2{1.0f, 1.0f} - Pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    const glm::vec2 offset = value - OffsetMax();
    SizeDelta = SizeDelta + offset;
    AnchoredPosition = AnchoredPosition + offset * Pivot;
}

void RectTransform::AnchorAt(glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    AnchorMin = AnchorMax = anchor;
    SizeDelta = size;
    AnchoredPosition = position;
}

void RectTransform::Stretch(glm::vec2 offsetMin, glm::vec2 offsetMax) {
    AnchorMin = {0.0f, 0.0f};
    AnchorMax = {1.0f, 1.0f};
    SizeDelta = offsetMax - offsetMin;
    AnchoredPosition = offsetMin + SizeDelta * Pivot;
}

Rect ComputeRect(const RectTransform& t, const Rect& parent) {
    const glm::vec2 psize = parent.Size();
    const glm::vec2 size = (t.AnchorMax - t.AnchorMin) * psize + t.SizeDelta;
    const glm::vec2 reference = parent.Min() + glm::mix(t.AnchorMin, t.AnchorMax, t.Pivot) * psize;
    const glm::vec2 pivotPos = reference + t.AnchoredPosition;
    const glm::vec2 min = pivotPos - size * t.Pivot;
    return {min.x, min.y, size.x, size.y};
}

glm::vec2 PivotPoint(const RectTransform& t, const Rect& rect) {
    return rect.Min() + rect.Size() * t.Pivot;
}

Affine2 LocalToParent(const RectTransform& t, const Rect& rect) {
    if (t.LocalScale == glm::vec2{1.0f, 1.0f} && t.LocalRotationDeg == 0.0f) {
        return {};
    }
    const glm::vec2 p = PivotPoint(t, rect);
    return Affine2::Translate(p) * Affine2::Rotate(t.LocalRotationDeg) * Affine2::Scale(t.LocalScale) *
           Affine2::Translate(glm::vec2{} - p);
}

} // namespace Qiluan::Engine::UI

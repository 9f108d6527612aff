#include "engine/ui/RectTransform.h"

#include <glm/common.hpp>

namespace Qiluan::Engine::UI {

void RectTransform::SetOffsetMin(glm::vec2 value) {
    const glm::vec2 offset = value - OffsetMin();
    sizeDelta = sizeDelta - offset;
    anchoredPosition = anchoredPosition + offset * (glm::vec2{1.0f, 1.0f} - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    const glm::vec2 offset = value - OffsetMax();
    sizeDelta = sizeDelta + offset;
    anchoredPosition = anchoredPosition + offset * pivot;
}

void RectTransform::AnchorAt(glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

void RectTransform::Stretch(glm::vec2 offsetMin, glm::vec2 offsetMax) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = offsetMax - offsetMin;
    anchoredPosition = offsetMin + sizeDelta * pivot;
}

Rect ComputeRect(const RectTransform& t, const Rect& parent) {
    const glm::vec2 psize = parent.Size();
    const glm::vec2 size = (t.anchorMax - t.anchorMin) * psize + t.sizeDelta;
    const glm::vec2 reference = parent.Min() + glm::mix(t.anchorMin, t.anchorMax, t.pivot) * psize;
    const glm::vec2 pivotPos = reference + t.anchoredPosition;
    const glm::vec2 min = pivotPos - size * t.pivot;
    return {min.x, min.y, size.x, size.y};
}

glm::vec2 PivotPoint(const RectTransform& t, const Rect& rect) {
    return rect.Min() + rect.Size() * t.pivot;
}

Affine2 LocalToParent(const RectTransform& t, const Rect& rect) {
    if (t.localScale == glm::vec2{1.0f, 1.0f} && t.localRotationDeg == 0.0f) {
        return {};
    }
    const glm::vec2 p = PivotPoint(t, rect);
    return Affine2::Translate(p) * Affine2::Rotate(t.localRotationDeg) * Affine2::Scale(t.localScale) *
           Affine2::Translate(glm::vec2{} - p);
}

} // namespace Qiluan::Engine::UI

#include "ui/TangUiButtonFx.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::UI {

std::shared_ptr<TangUiButtonFx> TangUiButtonFx::Attach(Engine::UI::UiNode& node, float hoverScale) {
    auto fx = std::make_shared<TangUiButtonFx>(node.weak_from_this());
    fx->HoverScale = hoverScale;
    Engine::UI::PointerListener l;
    l.OnEnter = [fx] {
        fx->PointerEnter();
    };
    l.OnExit = [fx] {
        fx->PointerExit();
    };
    l.OnDown = [fx] {
        fx->PointerDown();
    };
    l.OnUp = [fx] {
        fx->PointerUp();
    };
    l.OnEnable = [fx] {
        fx->Reenabled();
    };
    node.Listeners.push_back(std::move(l));
    return fx;
}

float TangUiButtonFx::TargetScale() const {
    if (_pressed) {
        return PressScale;
    }
    return _hovered ? HoverScale : 1.0f;
}

void TangUiButtonFx::Reenabled() {
    _hovered = _pressed = false;
    _currentScale = 1.0f;
    if (auto node = _target.lock()) {
        node->Rect.LocalScale = {1.0f, 1.0f};
    }
}

void TangUiButtonFx::Update(float unscaledDt) {
    const float target = TargetScale();
    if (std::fabs(_currentScale - target) <= 0.0005f) {
        return;
    }
    _currentScale += (target - _currentScale) * std::clamp(1.0f - std::exp(-Speed * unscaledDt), 0.0f, 1.0f);
    if (auto node = _target.lock()) {
        node->Rect.LocalScale = {_currentScale, _currentScale};
    }
}

} // namespace Qiluan::UI

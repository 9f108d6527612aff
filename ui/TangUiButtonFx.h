// Hover and press scaling of a button: eases its scale towards 1.045 while hovered and 0.93 while pressed.
#pragma once

#include "engine/ui/UiNode.h"

#include <memory>

namespace Qiluan::UI {

class TangUiButtonFx {
public:
    float HoverScale = 1.045f;
    float PressScale = 0.93f;
    float Speed = 18.0f;

    explicit TangUiButtonFx(std::weak_ptr<Engine::UI::UiNode> target) : _target(std::move(target)) {}

    // Registers the pointer callbacks on the target; the listeners hold the effect alive with the node.
    static std::shared_ptr<TangUiButtonFx> Attach(Engine::UI::UiNode& node, float hoverScale = 1.045f);

    void PointerEnter() { _hovered = true; }
    void PointerExit() { _hovered = _pressed = false; }
    void PointerDown() { _pressed = true; }
    void PointerUp() { _pressed = false; }
    // Re-enabled: forget the pointer and stand at rest at once.
    void Reenabled();

    // One frame of real time: exponential approach to the target, frame-rate independent.
    void Update(float unscaledDt);
    float TargetScale() const;
    float CurrentScale() const { return _currentScale; }
    bool Expired() const { return _target.expired(); }

private:
    std::weak_ptr<Engine::UI::UiNode> _target;
    bool _hovered = false;
    bool _pressed = false;
    float _currentScale = 1.0f;
};

} // namespace Qiluan::UI

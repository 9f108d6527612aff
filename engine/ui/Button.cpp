#include "engine/ui/Button.h"

#include <glm/common.hpp>

#include <algorithm>

namespace Qiluan::Engine::UI {

Color ColorBlock::For(SelectionState s) const {
    Color c = normal;
    switch (s) {
    case SelectionState::Normal:
        c = normal;
        break;
    case SelectionState::Highlighted:
        c = highlighted;
        break;
    case SelectionState::Pressed:
        c = pressed;
        break;
    case SelectionState::Selected:
        c = selected;
        break;
    case SelectionState::Disabled:
        c = disabled;
        break;
    }
    return c * colorMultiplier;
}

void Button::Click() const {
    if (!interactable) {
        return;
    }
    // Copy first: a callback may rebuild the screen that owns this button.
    const auto callbacks = onClick;
    for (const auto& cb : callbacks) {
        if (cb) {
            cb();
        }
    }
}

SelectionState Button::State(bool groupsAllow) const {
    if (!interactable || !groupsAllow) {
        return SelectionState::Disabled;
    }
    if (_down) {
        return SelectionState::Pressed;
    }
    if (_selected) {
        return SelectionState::Selected;
    }
    if (_inside) {
        return SelectionState::Highlighted;
    }
    return SelectionState::Normal;
}

Color Button::UpdateTint(SelectionState state, float unscaledDt) {
    if (transition != ButtonTransition::ColorTint) {
        _tint = {1, 1, 1, 1};
        return _tint;
    }
    const Color target = colors.For(state);
    if (!_started) {
        _started = true;
        _state = state;
        _tint = _fadeFrom = _fadeTo = target;
        return _tint;
    }
    if (state != _state || !(target == _fadeTo)) {
        _state = state;
        _fadeFrom = _tint;
        _fadeTo = target;
        _fadeElapsed = 0.0f;
    }
    _fadeElapsed += std::max(unscaledDt, 0.0f);
    const float t =
        colors.fadeDuration > 0.0f ? std::clamp(_fadeElapsed / colors.fadeDuration, 0.0f, 1.0f) : 1.0f;
    _tint = glm::mix(_fadeFrom, _fadeTo, t);
    return _tint;
}

void Button::ResetPointerState() {
    _inside = false;
    _down = false;
    _selected = false;
    _started = false;
}

} // namespace Qiluan::Engine::UI

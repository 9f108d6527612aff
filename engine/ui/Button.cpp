#include "engine/ui/Button.h"

#include <glm/common.hpp>

#include <algorithm>

namespace Qiluan::Engine::UI {

Color ColorBlock::For(SelectionState s) const {
    Color c = Normal;
    switch (s) {
    case SelectionState::Normal:
        c = Normal;
        break;
    case SelectionState::Highlighted:
        c = Highlighted;
        break;
    case SelectionState::Pressed:
        c = Pressed;
        break;
    case SelectionState::Selected:
        c = Selected;
        break;
    case SelectionState::Disabled:
        c = Disabled;
        break;
    }
    return c * ColorMultiplier;
}

void Button::Click() const {
    if (!Interactable) {
        return;
    }
    // Copy first: a callback may rebuild the screen that owns this button.
    const auto callbacks = OnClick;
    for (const auto& cb : callbacks) {
        if (cb) {
            cb();
        }
    }
}

SelectionState Button::State(bool groupsAllow) const {
    if (!Interactable || !groupsAllow) {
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
    if (Transition != ButtonTransition::ColorTint) {
        _tint = {1, 1, 1, 1};
        return _tint;
    }
    const Color target = Colors.For(state);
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
        Colors.FadeDuration > 0.0f ? std::clamp(_fadeElapsed / Colors.FadeDuration, 0.0f, 1.0f) : 1.0f;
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

// Pointer-state machine of a clickable element and its colour-tint transition on the target graphic.
#pragma once

#include "engine/ui/UiTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace Qiluan::Engine::UI {

class UiNode;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// Multipliers applied to the target graphic per state.
struct ColorBlock {
    Color Normal{1, 1, 1, 1};
    Color Highlighted{0.96f, 0.96f, 0.96f, 1};
    Color Pressed{0.78f, 0.78f, 0.78f, 1};
    Color Selected{0.96f, 0.96f, 0.96f, 1};
    Color Disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float ColorMultiplier = 1.0f;
    float FadeDuration = 0.1f; // seconds of real time

    Color For(SelectionState s) const;
};

enum class ButtonTransition { None, ColorTint };

class Button {
public:
    ButtonTransition Transition = ButtonTransition::ColorTint;
    ColorBlock Colors;
    bool Interactable = true;
    std::weak_ptr<UiNode> TargetGraphic;
    std::vector<std::function<void()>> OnClick;

    // Pointer events from the event system.
    void PointerEnter() { _inside = true; }
    void PointerExit() { _inside = false; }
    void PointerDown() { _down = true; }
    void PointerUp() { _down = false; }
    void Click() const;

    // Set by the event system: the element last pressed stays selected until something else is pressed.
    void SetSelected(bool on) { _selected = on; }
    bool IsSelected() const { return _selected; }
    bool IsHovered() const { return _inside; }
    bool IsPointerDown() const { return _down; }

    // Current state: disabled beats pressed beats selected beats highlighted. `groupsAllow` is false when an
    // enclosing fade group makes the subtree non-interactable.
    SelectionState State(bool groupsAllow) const;
    // Advances the tint cross-fade towards the state's colour; returns the tint to multiply the graphic by.
    Color UpdateTint(SelectionState state, float unscaledDt);
    Color CurrentTint() const { return _tint; }
    // Forget hover and press (when the element is hidden or re-enabled); the tint snaps to the next state.
    void ResetPointerState();

private:
    bool _inside = false;
    bool _down = false;
    bool _selected = false;
    bool _started = false;
    SelectionState _state = SelectionState::Normal;
    Color _tint{1, 1, 1, 1};
    Color _fadeFrom{1, 1, 1, 1};
    Color _fadeTo{1, 1, 1, 1};
    float _fadeElapsed = 0.0f;
};

} // namespace Qiluan::Engine::UI

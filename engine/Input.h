// Per-frame input state (mouse buttons, pointer, touches, keys) fed by platform events or by injection.
#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {

enum class MouseButton { Primary = 0, Secondary = 1, Middle = 2 };
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Keys the game and tools use; letters and digits map to their characters.
enum class Key : uint16_t {
    None = 0,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0 = '0',
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space = ' ',
    Escape = 256,
    Enter,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Back /* Android back */,
    Count
};
// "R", "escape", "space", "enter", "left", … (case-insensitive); Key::None when unknown.
Key KeyFromName(std::string_view name);

struct Touch {
    int FingerId = 0;
    glm::vec2 Position{0.0f}; // pixels, origin bottom-left, y up
    glm::vec2 DeltaPosition{0.0f};
    TouchPhase Phase = TouchPhase::Began;
};

// One abstract input event: what SDL events are translated into and what scripts and tests inject.
struct InputEvent {
    enum class Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp
    };
    Kind Type = Kind::MouseMove;
    glm::vec2 Position{0.0f}; // pixels, y up
    MouseButton Button = MouseButton::Primary;
    int FingerId = 0;
    Key KeyCode = Key::None;
};

class Input {
public:
    // Start of a frame: clears the pressed/released-this-frame flags, drops ended touches, turns
    // began/moved touches into stationary ones, then applies the events held back from the last frame.
    void BeginFrame();
    // A release that would end a press of this same frame (a quick click, or a tap during a long frame), or
    // a press that would follow a release of this frame, is held back to the next frame with every event
    // after it, so each press is seen down before it is seen up and no tap is lost or merged.
    void Apply(const InputEvent& e);

    // Injection helpers (tests, scripted play): the same path as platform events.
    void InjectMouseMove(glm::vec2 pos) { Apply({InputEvent::Kind::MouseMove, pos}); }
    void InjectMouseDown(glm::vec2 pos, MouseButton b = MouseButton::Primary);
    void InjectMouseUp(glm::vec2 pos, MouseButton b = MouseButton::Primary);
    void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 pos);
    void InjectKeyDown(Key key);
    void InjectKeyUp(Key key);

    bool GetMouseButtonDown(MouseButton b) const { return _down[Index(b)]; }
    bool GetMouseButton(MouseButton b) const { return _held[Index(b)]; }
    bool GetMouseButtonUp(MouseButton b) const { return _up[Index(b)]; }
    glm::vec2 MousePosition() const { return _mouse; }

    size_t TouchCount() const { return _touches.size(); }
    const Touch& GetTouch(size_t index) const { return _touches.at(index); }
    const std::vector<Touch>& Touches() const { return _touches; }

    bool GetKeyDown(Key k) const { return _keysDown.test(KeyIndex(k)); }
    bool GetKey(Key k) const { return _keysHeld.test(KeyIndex(k)); }
    bool GetKeyUp(Key k) const { return _keysUp.test(KeyIndex(k)); }

    // Releases everything held (focus loss): buttons report up, touches are cancelled.
    void ReleaseAll();

private:
    static size_t Index(MouseButton b) { return static_cast<size_t>(b); }
    static size_t KeyIndex(Key k) { return static_cast<size_t>(k) % static_cast<size_t>(Key::Count); }
    Touch* FindTouch(int fingerId);
    bool MustWaitForNextFrame(const InputEvent& e);

    std::array<bool, 3> _down{}, _held{}, _up{};
    glm::vec2 _mouse{0.0f};
    std::vector<Touch> _touches;
    std::vector<InputEvent> _deferred;
    std::bitset<static_cast<size_t>(Key::Count)> _keysDown, _keysHeld, _keysUp;
};

} // namespace Qiluan::Engine

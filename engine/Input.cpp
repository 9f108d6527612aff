/*
 * Keeps the state of mouse, touches and keys for the current frame from a stream of events. Events
 * go through Apply, which either updates the state or puts the event in a queue. BeginFrame clears
 * the one-frame flags and then replays that queue through Apply, so it has to run before the new
 * events of a frame are applied. ReleaseAll bypasses the queue and ends everything held at once.
 */
#include "engine/Input.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace Qiluan::Engine {

Key KeyFromName(std::string_view name) {
    std::string n(name);
    // The parameter is an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (n.size() == 1) {
        const char c = n[0];
        // The enum uses lower-case character codes, so the cast is the whole lookup: "R" has
        // become 'r', which is Key::R. Other single characters, such as '-', have no key.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') {
            return static_cast<Key>(c);
        }
        return Key::None;
    }
    static const std::pair<const char*, Key> names[] = {
        {"space", Key::Space}, {"escape", Key::Escape}, {"esc", Key::Escape},
        {"enter", Key::Enter}, {"return", Key::Enter},  {"backspace", Key::Backspace},
        {"tab", Key::Tab},     {"left", Key::Left},     {"right", Key::Right},
        {"up", Key::Up},       {"down", Key::Down},     {"back", Key::Back},
    };
    for (const auto& [text, key] : names) {
        if (n == text) {
            return key;
        }
    }
    return Key::None;
}

void Input::BeginFrame() {
    _down.fill(false);
    _up.fill(false);
    _keysDown.reset();
    _keysUp.reset();
    // Finished touches go only now, so that the frame in which they ended could still see them.
    std::erase_if(_touches, [](const Touch& t) {
        return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled;
    });
    for (Touch& t : _touches) {
        t.Phase = TouchPhase::Stationary;
        t.DeltaPosition = glm::vec2(0.0f);
    }
    // The queue is emptied before the replay, because Apply defers everything while it holds
    // anything. Events may be deferred again: a double click arriving within one frame shows as
    // down, up, down and up over four frames.
    const std::vector<InputEvent> deferred = std::exchange(_deferred, {});
    for (const InputEvent& e : deferred) {
        Apply(e);
    }
}

bool Input::MustWaitForNextFrame(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.Type) {
    case K::MouseDown:
    case K::MouseUp: {
        // A release of this frame's press, or a press after this frame's release.
        const size_t i = Index(e.Button);
        return i < _down.size() && (e.Type == K::MouseUp ? _down[i] : _up[i]);
    }
    case K::TouchDown:
    case K::TouchUp:
    case K::TouchCancel: {
        const Touch* t = FindTouch(e.FingerId);
        if (t == nullptr) {
            return false;
        }
        // A finger that comes down again while its old touch is still listed as finished has to
        // wait, or the new touch would overwrite the old one before its end was seen.
        return e.Type == K::TouchDown ? t->Phase == TouchPhase::Ended || t->Phase == TouchPhase::Canceled
                                      : t->Phase == TouchPhase::Began;
    }
    case K::KeyDown:
        return e.KeyCode != Key::None && _keysUp.test(KeyIndex(e.KeyCode));
    case K::KeyUp:
        return e.KeyCode != Key::None && _keysDown.test(KeyIndex(e.KeyCode));
    default:
        return false;
    }
}

Touch* Input::FindTouch(int fingerId) {
    for (Touch& t : _touches) {
        if (t.FingerId == fingerId) {
            return &t;
        }
    }
    return nullptr;
}

void Input::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    // Once one event waits, even a plain move behind it must wait, or the pointer would jump ahead
    // of a release that has not been applied yet.
    if (!_deferred.empty() || MustWaitForNextFrame(e)) {
        _deferred.push_back(e);
        return;
    }
    switch (e.Type) {
    case K::MouseMove:
        _mouse = e.Position;
        break;
    case K::MouseDown: {
        _mouse = e.Position;
        const size_t i = Index(e.Button);
        // A second press of a button already held moves the pointer but does not count as a new
        // press.
        if (i < _held.size() && !_held[i]) {
            _down[i] = true;
            _held[i] = true;
        }
        break;
    }
    case K::MouseUp: {
        _mouse = e.Position;
        const size_t i = Index(e.Button);
        // A release without a press, such as one that arrives after ReleaseAll, sets no flag.
        if (i < _held.size() && _held[i]) {
            _up[i] = true;
            _held[i] = false;
        }
        break;
    }
    case K::TouchDown:
        // Restarting the listed entry in place keeps each finger id to one touch in the list.
        if (Touch* t = FindTouch(e.FingerId)) {
            *t = Touch{e.FingerId, e.Position, glm::vec2(0.0f), TouchPhase::Began};
        } else {
            _touches.push_back(Touch{e.FingerId, e.Position, glm::vec2(0.0f), TouchPhase::Began});
        }
        break;
    case K::TouchMove:
        if (Touch* t = FindTouch(e.FingerId)) {
            // Moves add up within a frame: from x = 10 to 13 and then to 18 gives a delta of 8,
            // not 5.
            t->DeltaPosition += e.Position - t->Position;
            t->Position = e.Position;
            // A touch that began this frame stays Began even if it moves, so its start is not
            // hidden, and a late move cannot bring a finished touch back to life.
            if (t->Phase != TouchPhase::Began && t->Phase != TouchPhase::Ended &&
                t->Phase != TouchPhase::Canceled) {
                t->Phase = TouchPhase::Moved;
            }
        }
        break;
    case K::TouchUp:
    case K::TouchCancel:
        if (Touch* t = FindTouch(e.FingerId)) {
            t->DeltaPosition += e.Position - t->Position;
            t->Position = e.Position;
            t->Phase = e.Type == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        break;
    case K::KeyDown:
        // Key repeat can send further KeyDown events while a key is held; the held check keeps
        // them from reading as new presses.
        if (e.KeyCode != Key::None && !_keysHeld.test(KeyIndex(e.KeyCode))) {
            _keysDown.set(KeyIndex(e.KeyCode));
            _keysHeld.set(KeyIndex(e.KeyCode));
        }
        break;
    case K::KeyUp:
        if (e.KeyCode != Key::None && _keysHeld.test(KeyIndex(e.KeyCode))) {
            _keysUp.set(KeyIndex(e.KeyCode));
            _keysHeld.reset(KeyIndex(e.KeyCode));
        }
        break;
    }
}

void Input::InjectMouseDown(glm::vec2 pos, MouseButton b) {
    InputEvent e{InputEvent::Kind::MouseDown, pos};
    e.Button = b;
    Apply(e);
}

void Input::InjectMouseUp(glm::vec2 pos, MouseButton b) {
    InputEvent e{InputEvent::Kind::MouseUp, pos};
    e.Button = b;
    Apply(e);
}

void Input::InjectTouch(int fingerId, TouchPhase phase, glm::vec2 pos) {
    InputEvent e;
    e.FingerId = fingerId;
    e.Position = pos;
    switch (phase) {
    case TouchPhase::Began:
        e.Type = InputEvent::Kind::TouchDown;
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        e.Type = InputEvent::Kind::TouchMove;
        break;
    case TouchPhase::Ended:
        e.Type = InputEvent::Kind::TouchUp;
        break;
    case TouchPhase::Canceled:
        e.Type = InputEvent::Kind::TouchCancel;
        break;
    }
    Apply(e);
}

void Input::InjectKeyDown(Key key) {
    InputEvent e{InputEvent::Kind::KeyDown};
    e.KeyCode = key;
    Apply(e);
}

void Input::InjectKeyUp(Key key) {
    InputEvent e{InputEvent::Kind::KeyUp};
    e.KeyCode = key;
    Apply(e);
}

// Writes the flags directly instead of going through Apply, so a press made in this same frame is
// released at once, and its down and up flags are then both set. Cancelled touches stay listed
// until the next BeginFrame.
void Input::ReleaseAll() {
    // Held-back presses must not come back after the release.
    _deferred.clear();
    for (size_t i = 0; i < _held.size(); ++i) {
        if (_held[i]) {
            _up[i] = true;
            _held[i] = false;
        }
    }
    for (Touch& t : _touches) {
        t.Phase = TouchPhase::Canceled;
    }
    // This must come before the reset below, which wipes the record of what was held. Keys already
    // released this frame keep their flag.
    _keysUp |= _keysHeld;
    _keysHeld.reset();
}

} // namespace Qiluan::Engine

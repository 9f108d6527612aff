// Whether the app is in the foreground, and who hears when that changes. The app (or a test) sets and clears
// the reasons to pause; listeners are told only when the app as a whole pauses or resumes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Qiluan::Engine {

// Each reason is held independently: a window restored from the task bar while the OS still reports the
// app in the background stays paused.
enum class PauseReason : unsigned {
    Background = 1u << 0, // the OS sent the app to the background (phone: home button, an ad's activity)
    Minimised = 1u << 1,  // the desktop window was minimised
    FocusLost = 1u << 2,  // the desktop window lost the keyboard focus (only with PauseOnFocusLoss)
};

class AppLifecycle {
public:
    using Listener = std::function<void(bool paused)>;
    using ListenerId = uint64_t;

    bool Paused() const { return _reasons != 0; }
    bool Has(PauseReason reason) const { return (_reasons & static_cast<unsigned>(reason)) != 0; }

    // Sets or clears one reason. Returns the new pause state when it changed (the caller then notifies),
    // nothing when the app was and stays paused, or was and stays running.
    std::optional<bool> SetReason(PauseReason reason, bool active);

    // Listeners run in the order they were added. One may add or remove listeners while it runs: a listener
    // removed during a notification is not called afterwards, one added is called from the next one on.
    ListenerId AddListener(Listener listener);
    void RemoveListener(ListenerId id);
    void Notify(bool paused);
    size_t ListenerCount() const { return _listeners.size(); }

private:
    unsigned _reasons = 0;
    ListenerId _nextId = 1;
    std::vector<std::pair<ListenerId, Listener>> _listeners;
};

} // namespace Qiluan::Engine

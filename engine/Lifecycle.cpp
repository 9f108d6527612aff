#include "engine/Lifecycle.h"

#include <algorithm>

namespace Qiluan::Engine {

std::optional<bool> AppLifecycle::SetReason(PauseReason reason, bool active) {
    const bool before = Paused();
    const auto bit = static_cast<unsigned>(reason);
    _reasons = active ? (_reasons | bit) : (_reasons & ~bit);
    if (Paused() == before) {
        return std::nullopt;
    }
    return Paused();
}

AppLifecycle::ListenerId AppLifecycle::AddListener(Listener listener) {
    const ListenerId id = _nextId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void AppLifecycle::RemoveListener(ListenerId id) {
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void AppLifecycle::Notify(bool paused) {
    // By id, not by position: a listener may change the list under us.
    std::vector<ListenerId> ids;
    ids.reserve(_listeners.size());
    for (const auto& entry : _listeners) {
        ids.push_back(entry.first);
    }
    for (const ListenerId id : ids) {
        const auto it = std::find_if(_listeners.begin(), _listeners.end(),
                                     [id](const auto& entry) { return entry.first == id; });
        if (it != _listeners.end()) {
            Listener call = it->second; // a copy: the listener may remove itself
            call(paused);
        }
    }
}

} // namespace Qiluan::Engine

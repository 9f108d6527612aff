#include "engine/QuitSignals.h"

#include <atomic>

namespace Qiluan::Engine {

namespace {

// A signal handler may only touch lock-free atomics (and call a few async-signal-safe functions).
std::atomic<bool> quitSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnQuitSignal(int sig) {
    if (quitSignalled.exchange(true)) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

} // namespace

QuitSignals::QuitSignals() {
#ifndef __EMSCRIPTEN__ // a page has no signals: the browser ends it
    quitSignalled.store(false);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // a read or write under way goes on rather than failing with EINTR
    sigaction(SIGTERM, &action, &_previousTerm);
    sigaction(SIGINT, &action, &_previousInt);
    _installed = true;
#endif
}

QuitSignals::~QuitSignals() {
    if (_installed) {
        sigaction(SIGTERM, &_previousTerm, nullptr);
        sigaction(SIGINT, &_previousInt, nullptr);
    }
}

bool QuitSignalReceived() {
    return quitSignalled.load();
}

} // namespace Qiluan::Engine

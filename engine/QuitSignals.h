// Ending the app from outside: SIGTERM (kill, a session's log-out) and SIGINT (Ctrl-C) ask the frame loop
// to quit, so the app leaves as it does when its window is closed, saving first, in every mode.
#pragma once

#include <csignal>

#include <signal.h>

namespace Qiluan::Engine {

// While alive, SIGTERM and SIGINT set the flag QuitSignalReceived reads instead of ending the process; a
// second one of them, while the quit is under way, ends it at once as before (a quit that hangs can still
// be stopped). The previous handlers come back when it goes. One is held by each App.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct sigaction _previousTerm {};
    struct sigaction _previousInt {};
    bool _installed = false;
};

// True once SIGTERM or SIGINT arrived while a QuitSignals was alive (cleared when the next one is made).
bool QuitSignalReceived();

} // namespace Qiluan::Engine

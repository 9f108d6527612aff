// Work handed to the main thread from any other thread (the ad network's callbacks arrive on Java threads).
// Post is thread-safe; Drain runs on the main thread once per frame, at one fixed point of App::RunFrame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace Qiluan::Engine {

class MainThreadQueue {
public:
    using Work = std::function<void()>;

    // Thread-safe. Work posted while a Drain runs waits for the next Drain, so a task that posts again
    // cannot keep one frame busy forever.
    void Post(Work work);
    // Main thread only. Runs everything posted before the call, in posting order; returns how many ran.
    size_t Drain();
    size_t Pending() const;

private:
    mutable std::mutex _mutex;
    std::vector<Work> _pending;
};

} // namespace Qiluan::Engine

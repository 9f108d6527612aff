// Resumable per-frame tasks as C++20 coroutines: `co_await NextFrame{}`, `WaitSeconds{s}` (game time),
// `WaitRealtime{s}` (unscaled), `WaitUntil{pred}`, or `co_await` another Task to run it as a sub-step.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace Qiluan::Engine {

class TaskScheduler;
struct TaskRoot;

// The coroutine return type. A Task does nothing until it is started (Component::StartTask) or awaited by
// another task; its first step then runs inside that call, up to its first wait.
class Task {
public:
    struct promise_type {
        TaskRoot* Root = nullptr;             // the top-level task this step belongs to
        std::coroutine_handle<> Continuation; // the awaiting parent task, if any

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _handle(h) {}
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool Valid() const { return static_cast<bool>(_handle); }
    Handle Release() { return std::exchange(_handle, {}); }

    // Awaiting a task runs it to its first wait immediately; the awaiting task resumes when it finishes.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    void await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle _handle;
};

// Resume in the next frame's task phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resume once `Seconds` of game (scaled) time have passed; zero or less still waits one frame.
struct WaitSeconds {
    double Seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resume once `Seconds` of real (unscaled) time have passed; unaffected by TimeScale.
struct WaitRealtime {
    double Seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resume in the first task phase (from the next frame on) in which `Predicate` returns true.
struct WaitUntil {
    std::function<bool()> Predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Identifies a started task; stays valid (and reports not running) after the task ends.
struct TaskHandle {
    uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    friend bool operator==(TaskHandle, TaskHandle) = default;
};

} // namespace Qiluan::Engine

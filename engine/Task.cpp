/*
 * Implements how a coroutine task suspends, waits and hands control to and from sub-tasks. A chain
 * of awaiting tasks shares one TaskRoot, whose Leaf is the innermost coroutine and the one the
 * scheduler resumes. Awaiting a sub-task moves Leaf down and finishing it moves Leaf back up,
 * while the wait types record in the root what has to happen before the next resume.
 */
#include "engine/Task.h"

#include "engine/TaskScheduler.h"

#include <exception>

namespace Qiluan::Engine {

std::coroutine_handle<>
Task::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.Continuation) {
        if (p.Root) {
            p.Root->Leaf = p.Continuation;
        }
        // Returning the parent's handle resumes it at once, in the same frame, without growing the
        // stack.
        return p.Continuation;
    }
    if (p.Root) {
        // The outermost task only marks its root here; its frame stays suspended until the
        // scheduler destroys it.
        p.Root->Finished = true;
        p.Root->Leaf = {};
    }
    return std::noop_coroutine();
}

void Task::promise_type::unhandled_exception() {
    // A task has no caller to report to; an escaping exception is a programming error.
    std::terminate();
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (_handle) {
            _handle.destroy();
        }
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Task::~Task() {
    if (_handle) {
        _handle.destroy();
    }
}

std::coroutine_handle<> Task::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    promise_type& child = _handle.promise();
    // The root must be passed on before the child runs, since the child's own waits record
    // themselves through it.
    child.Root = parent.promise().Root;
    child.Continuation = parent;
    if (child.Root) {
        child.Root->Leaf = _handle;
    }
    return _handle; // run the sub-task's first step right away
}

namespace {
void BeginWait(Task::Handle h, TaskRoot::WaitKind kind, double until) {
    TaskRoot* root = h.promise().Root;
    if (!root) {
        return;
    }
    const Time& time = root->Scheduler->GetTime();
    root->Wait = kind;
    // Remembering the current frame keeps the scheduler from resuming the task in the frame it
    // began to wait.
    root->WaitFrame = time.FrameCount;
    root->Leaf = h;
    if (kind == TaskRoot::WaitKind::GameTime) {
        // Stored as an absolute time: waiting 0.5 at game time 2.0 gives 2.5.
        root->WaitUntilTime = time.GameTime + until;
    } else if (kind == TaskRoot::WaitKind::RealTime) {
        root->WaitUntilTime = time.RealTime + until;
    }
}
} // namespace

void NextFrame::await_suspend(Task::Handle h) const noexcept {
    BeginWait(h, TaskRoot::WaitKind::Frame, 0.0);
}

void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
    BeginWait(h, TaskRoot::WaitKind::GameTime, Seconds);
}

void WaitRealtime::await_suspend(Task::Handle h) const noexcept {
    BeginWait(h, TaskRoot::WaitKind::RealTime, Seconds);
}

void WaitUntil::await_suspend(Task::Handle h) const noexcept {
    BeginWait(h, TaskRoot::WaitKind::Predicate, 0.0);
    if (TaskRoot* root = h.promise().Root) {
        root->Predicate = Predicate;
    }
}

} // namespace Qiluan::Engine

#include "engine/Task.h"

#include "engine/TaskScheduler.h"

#include <exception>

namespace Qiluan::Engine {

// Passing control between a step and its parent never resumes one coroutine from inside another's
// suspension (symmetric transfer): that needs guaranteed tail calls, which WebAssembly has only in some
// browsers. The step names the next leaf and returns to the scheduler, whose loop resumes it.
void Task::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.Continuation) {
        if (p.Root) {
            p.Root->Leaf = p.Continuation;
            p.Root->ResumeLeaf = true;
        } else {
            p.Continuation.resume(); // no scheduler to return to
        }
        return;
    }
    if (p.Root) {
        p.Root->Finished = true;
        p.Root->Leaf = {};
    }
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

void Task::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    promise_type& child = _handle.promise();
    child.Root = parent.promise().Root;
    child.Continuation = parent;
    // The sub-task's first step runs right away: resumed by the scheduler's loop as soon as the parent
    // has returned to it.
    if (child.Root) {
        child.Root->Leaf = _handle;
        child.Root->ResumeLeaf = true;
    } else {
        _handle.resume();
    }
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

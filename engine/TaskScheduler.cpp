#include "engine/TaskScheduler.h"

#include <algorithm>

namespace Qiluan::Engine {

TaskScheduler::~TaskScheduler() {
    for (auto& root : _tasks) {
        if (root->Top) {
            root->Top.destroy();
            root->Top = {};
        }
    }
}

TaskHandle TaskScheduler::Start(Task task, uint64_t ownerId) {
    Task::Handle h = task.Release();
    if (!h) {
        return {};
    }
    auto root = std::make_unique<TaskRoot>();
    root->Id = _nextId++;
    root->OwnerId = ownerId;
    root->Top = h;
    root->Leaf = h;
    root->Scheduler = this;
    // Must be set before the first Resume, because waits and sub-tasks reach the scheduler through
    // the promise.
    h.promise().Root = root.get();
    TaskRoot& ref = *root;
    _tasks.push_back(std::move(root));
    Resume(ref);
    if (_depth == 0) {
        // The id is copied first, since a task that finished in its first step is freed by
        // Collect, and ref with it.
        const TaskHandle handle{ref.Id};
        Collect();
        return handle;
    }
    return TaskHandle{ref.Id};
}

void TaskScheduler::Resume(TaskRoot& root) {
    if (root.Finished || root.StopRequested || !root.Leaf) {
        return;
    }
    root.Wait = TaskRoot::WaitKind::None;
    ++_depth;
    do {
        root.ResumeLeaf = false;
        std::coroutine_handle<> leaf = root.Leaf;
        leaf.resume();
    } while (root.ResumeLeaf && !root.Finished && !root.StopRequested && root.Leaf);
    --_depth;
}

void TaskScheduler::Step() {
    const size_t count = _tasks.size(); // tasks started during this phase already ran their first step
    for (size_t i = 0; i < count && i < _tasks.size(); ++i) {
        // The reference survives tasks being started during the step: the vector may reallocate,
        // but each root has its own heap allocation.
        TaskRoot& root = *_tasks[i];
        if (root.Finished || root.StopRequested) {
            continue;
        }
        // A wait begun in frame 10 is looked at from frame 11 on, so even a zero-second wait takes
        // a frame.
        if (_time.FrameCount <= root.WaitFrame) {
            continue;
        }
        bool due = false;
        switch (root.Wait) {
        case TaskRoot::WaitKind::None:
        case TaskRoot::WaitKind::Frame:
            due = true;
            break;
        case TaskRoot::WaitKind::GameTime:
            // The small tolerance lets accumulated rounding errors pass instead of costing one
            // more frame.
            due = _time.GameTime + 1e-9 >= root.WaitUntilTime;
            break;
        case TaskRoot::WaitKind::RealTime:
            due = _time.RealTime + 1e-9 >= root.WaitUntilTime;
            break;
        case TaskRoot::WaitKind::Predicate:
            due = !root.Predicate || root.Predicate();
            break;
        }
        if (due) {
            Resume(root);
        }
    }
    Collect();
}

// A task may stop itself: the flag is set now, but its frame lives until the running step has
// returned. An unknown or ended id matches nothing.
void TaskScheduler::Stop(TaskHandle handle) {
    for (auto& root : _tasks) {
        if (root->Id == handle.Id) {
            root->StopRequested = true;
        }
    }
    Collect();
}

void TaskScheduler::StopAllOwnedBy(uint64_t ownerId) {
    // Owner 0 is never stopped as a group; such tasks end by themselves, through Stop or with the
    // scheduler.
    if (ownerId == 0) {
        return;
    }
    for (auto& root : _tasks) {
        if (root->OwnerId == ownerId) {
            root->StopRequested = true;
        }
    }
    Collect();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
    return std::any_of(_tasks.begin(), _tasks.end(), [&](const auto& r) {
        return r->Id == handle.Id && !r->Finished && !r->StopRequested;
    });
}

size_t TaskScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(
        _tasks.begin(), _tasks.end(), [](const auto& r) { return !r->Finished && !r->StopRequested; }));
}

void TaskScheduler::Collect() {
    if (_depth > 0) {
        return; // a step is running; its frame must not be destroyed under it
    }
    // Destroying a frame may run destructors that stop or start tasks; take the dead ones out first.
    std::vector<std::unique_ptr<TaskRoot>> dead;
    // The stable partition keeps the surviving tasks in the order they were started, which is also
    // the order Step resumes them.
    auto it = std::stable_partition(_tasks.begin(), _tasks.end(),
                                    [](const auto& r) { return !(r->Finished || r->StopRequested); });
    for (auto d = it; d != _tasks.end(); ++d) {
        dead.push_back(std::move(*d));
    }
    _tasks.erase(it, _tasks.end());
    for (auto& root : dead) {
        if (root->Top) {
            // Raising the depth makes a nested Collect return early. Tasks that these destructors
            // stop are only flagged and go in a later Collect.
            ++_depth;
            root->Top.destroy();
            --_depth;
            root->Top = {};
        }
    }
}

} // namespace Qiluan::Engine

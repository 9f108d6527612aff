// Runs started tasks once per frame in the task phase, with their owners' lifetimes deciding when they stop.
#pragma once

#include "engine/Task.h"
#include "engine/Time.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qiluan::Engine {

// State of one top-level task: what it waits for and which (innermost) step to resume.
struct TaskRoot {
    enum class WaitKind { None, Frame, GameTime, RealTime, Predicate };
    uint64_t Id = 0;
    uint64_t OwnerId = 0; // serial of the owning component (0: no owner)
    Task::Handle Top;     // the started coroutine; destroying it destroys every nested step
    std::coroutine_handle<> Leaf;
    bool ResumeLeaf = false; // set by a step that handed control to Leaf (a sub-task starting or ending)
    WaitKind Wait = WaitKind::None;
    int64_t WaitFrame = 0; // the frame in which the wait began; never resume in that same frame
    double WaitUntilTime = 0.0;
    std::function<bool()> Predicate;
    bool Finished = false;
    bool StopRequested = false;
    TaskScheduler* Scheduler = nullptr;
};

class TaskScheduler {
public:
    explicit TaskScheduler(const Time& time) : _time(time) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task's first step now; returns a handle for Stop/IsRunning.
    TaskHandle Start(Task task, uint64_t ownerId);
    void Stop(TaskHandle handle);
    void StopAllOwnedBy(uint64_t ownerId);
    bool IsRunning(TaskHandle handle) const;
    size_t RunningCount() const;

    // The frame's task phase: resumes every task whose wait is over, in start order.
    void Step();

    const Time& GetTime() const { return _time; }

private:
    void Resume(TaskRoot& root);
    void Collect();

    const Time& _time;
    std::vector<std::unique_ptr<TaskRoot>> _tasks;
    uint64_t _nextId = 1;
    int _depth = 0; // >0 while a task step runs; destruction waits until it returns
};

} // namespace Qiluan::Engine

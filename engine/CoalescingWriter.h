// Writes moved off the calling thread: each job replaces the one still waiting under the same key (the
// latest state wins, the ones between are never written), one worker thread runs them in turn, and Flush
// waits until everything handed over so far is done. Where there are no threads (the browser) a job runs
// when it is handed over. A job never logs (the log is the game thread's): it returns its warning, which
// the owner takes with TakeWarnings on its own thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Qiluan::Engine {

class CoalescingWriter {
public:
    // Returns a warning for the log, empty when all went well.
    using Job = std::function<std::string()>;

    CoalescingWriter() = default;
    // Runs what is still waiting, then stops the worker.
    ~CoalescingWriter();
    CoalescingWriter(const CoalescingWriter&) = delete;
    CoalescingWriter& operator=(const CoalescingWriter&) = delete;

    // Hands `job` over under `key`, replacing a job of that key that has not started yet; jobs run in the
    // order they were handed over (a replacement counts as handed over now).
    void Submit(const std::string& key, Job job);
    // Returns once every job handed over before the call has run.
    void Flush();
    // The warnings of the jobs run since the last call, in order.
    std::vector<std::string> TakeWarnings();
    // Jobs run so far (a replaced job never runs).
    int64_t JobsRun() const;

private:
    struct Pending {
        std::string Key;
        Job Work;
    };
    void RunWorker();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::vector<Pending> _pending;
    std::vector<std::string> _warnings;
    bool _running = false; // a job is under way on the worker
    bool _stopping = false;
    int64_t _jobsRun = 0;
    std::thread _worker;
};

} // namespace Qiluan::Engine

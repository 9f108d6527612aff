#include "engine/CoalescingWriter.h"

#include "engine/Background.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace Qiluan::Engine {

CoalescingWriter::~CoalescingWriter() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) {
        _worker.join();
    }
}

void CoalescingWriter::Submit(const std::string& key, Job job) {
    std::unique_lock lock(_mutex);
    if (HasThreads && !_worker.joinable() && !_stopping) {
        try {
            _worker = std::thread([this] { RunWorker(); });
        } catch (const std::system_error&) {
            // No thread to be had: the job runs here, as without threads.
        }
    }
    if (!_worker.joinable()) {
        lock.unlock();
        std::string warning;
        try {
            warning = job();
        } catch (const std::exception& e) {
            warning = e.what();
        }
        lock.lock();
        ++_jobsRun;
        if (!warning.empty()) {
            _warnings.push_back(std::move(warning));
        }
        return;
    }
    const auto same =
        std::find_if(_pending.begin(), _pending.end(), [&key](const Pending& p) { return p.Key == key; });
    // The replacement goes to the back: jobs of other keys handed over before it still run before it
    // (a clear's own write before the drop of the attempt it ends).
    if (same != _pending.end()) {
        _pending.erase(same);
    }
    _pending.push_back({key, std::move(job)});
    lock.unlock();
    _wake.notify_one();
}

void CoalescingWriter::Flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _pending.empty() && !_running; });
}

std::vector<std::string> CoalescingWriter::TakeWarnings() {
    std::lock_guard lock(_mutex);
    return std::exchange(_warnings, {});
}

int64_t CoalescingWriter::JobsRun() const {
    std::lock_guard lock(_mutex);
    return _jobsRun;
}

void CoalescingWriter::RunWorker() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_pending.empty(); });
        if (_pending.empty()) {
            return; // stopping, with nothing left to write
        }
        Pending next = std::move(_pending.front());
        _pending.erase(_pending.begin());
        _running = true;
        lock.unlock();
        std::string warning;
        try {
            warning = next.Work();
        } catch (const std::exception& e) {
            warning = e.what();
        }
        lock.lock();
        _running = false;
        ++_jobsRun;
        if (!warning.empty()) {
            _warnings.push_back(std::move(warning));
        }
        if (_pending.empty()) {
            _idle.notify_all();
        }
    }
}

} // namespace Qiluan::Engine

#include "engine/MainThreadQueue.h"

namespace Qiluan::Engine {

void MainThreadQueue::Post(Work work) {
    if (!work) {
        return;
    }
    std::lock_guard lock(_mutex);
    _pending.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
    std::vector<Work> batch;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_pending);
    }
    // Run outside the lock: the work may post more (it lands in the next frame's batch).
    for (Work& w : batch) {
        w();
    }
    return batch.size();
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(_mutex);
    return _pending.size();
}

} // namespace Qiluan::Engine

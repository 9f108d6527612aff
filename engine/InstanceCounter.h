// Counts the live instances of a type, for leak checks in tests and tools: a member of this type is
// counted on every construction and copy and uncounted on destruction.
#pragma once

#include <atomic>
#include <cstdint>

namespace Qiluan::Engine {

template <class Tag>
class InstanceCounter {
public:
    InstanceCounter() noexcept { s_live.fetch_add(1, std::memory_order_relaxed); }
    InstanceCounter(const InstanceCounter&) noexcept : InstanceCounter() {}
    InstanceCounter& operator=(const InstanceCounter&) noexcept { return *this; }
    ~InstanceCounter() { s_live.fetch_sub(1, std::memory_order_relaxed); }
    static int64_t Live() { return s_live.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<int64_t> s_live{0};
};

} // namespace Qiluan::Engine

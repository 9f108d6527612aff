// Fixed-capacity single-producer/single-consumer ring: one thread pushes, one other thread pops,
// neither locks nor allocates. Used to hand commands to the audio callback and clips back.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace Qiluan::Engine {

template <typename T, size_t Capacity>
class SpscRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer side. Returns false (and leaves value untouched) when the ring is full.
    bool TryPush(T&& value) {
        const size_t head = _head.load(std::memory_order_relaxed);
        const size_t tail = _tail.load(std::memory_order_acquire);
        if (head - tail >= Capacity) {
            return false;
        }
        _slots[head & (Capacity - 1)] = std::move(value);
        _head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. The slot is moved out, so the ring keeps no reference to what it carried.
    bool TryPop(T& out) {
        const size_t tail = _tail.load(std::memory_order_relaxed);
        const size_t head = _head.load(std::memory_order_acquire);
        if (tail == head) {
            return false;
        }
        out = std::move(_slots[tail & (Capacity - 1)]);
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool IsEmpty() const {
        return _head.load(std::memory_order_acquire) == _tail.load(std::memory_order_acquire);
    }

private:
    std::array<T, Capacity> _slots{};
    alignas(64) std::atomic<size_t> _head{0};
    alignas(64) std::atomic<size_t> _tail{0};
};

} // namespace Qiluan::Engine

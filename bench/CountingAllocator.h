// Heap allocations counted by the benchmark executables' own global operator new (CountingAllocator.cpp),
// to check that steady-state frames allocate nothing.
#pragma once

#include <cstdint>

namespace Bench {

// Counts every allocation from here on, on any thread, until StopCountingAllocations.
void StartCountingAllocations();
// Stops counting and returns how many allocations were made since the start.
int64_t StopCountingAllocations();

} // namespace Bench

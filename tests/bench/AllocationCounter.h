// The benchmark program's allocation functions count every operator new (AllocationCounter.cpp):
// a benchmark reads the count before and after the code it watches.
#pragma once
#include <atomic>

extern std::atomic<long> g_allocations;

// The benchmark program's allocation functions count every operator new (AllocationCount.cpp):
// a benchmark reads g_allocations before and after the code it measures.
#pragma once
#include <atomic>

extern std::atomic<long> g_allocations;

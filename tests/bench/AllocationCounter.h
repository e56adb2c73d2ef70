// The benchmark program's allocation count: every operator new of the process adds one
// (AllocationCounter.cpp replaces the allocation functions). Read it before and after the
// work measured.
#pragma once
#include <atomic>

extern std::atomic<long> g_allocations;

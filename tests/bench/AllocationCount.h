// The benchmark program's allocation functions count every operator new (AllocationCount.cpp):
// a figure of allocations is the difference of two readings.
#pragma once

long BenchAllocations();

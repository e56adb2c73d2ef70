// The benchmark program's allocation functions count every operator new; a benchmark reads the
// count before and after what it measures.
#pragma once

// Operator new calls in the program so far.
long BenchAllocations();

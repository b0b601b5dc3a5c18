#pragma once
/// Heap allocations of the benchmark program. The program's global operator new is replaced once,
/// in CoreBench.cpp, and counts every allocation; a benchmark reads the count before and after its
/// measured loop. No other file of the program may replace operator new.
namespace bl::bench {

/// Allocations made by the program so far.
long long AllocationCount();

} // namespace bl::bench

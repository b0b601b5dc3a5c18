#pragma once
/// Heap allocations of a program that links AllocationCounter.cpp (the benchmarks, and the core
/// tests that check a path allocates nothing). That file replaces the global operator new and
/// counts every allocation; read the count before and after the measured code. No other file of
/// such a program may replace operator new.
namespace bl::bench {

/// Allocations made by the program so far.
long long AllocationCount();

} // namespace bl::bench

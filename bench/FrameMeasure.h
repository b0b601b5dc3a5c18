#pragma once
/// The measurement most frame benchmarks share: step a world once per benchmark iteration, then
/// report nanoseconds per frame ("ns_per_frame") and the heap allocations of steady-state frames
/// ("allocs_per_frame", which should read 0), counted over extra frames outside the benchmark
/// library's own bookkeeping around its loop.
#include "bench/AllocationCounter.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bl::bench {

inline void MeasureWorldFrames(benchmark::State& state, World& world, float frameTime, int countedFrames = 200) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        world.Step(frameTime);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_frame"] =
        std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());
    const long long before = AllocationCount();
    world.StepFrames(countedFrames, frameTime);
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - before) / countedFrames;
}

} // namespace bl::bench

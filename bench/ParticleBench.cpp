// The particle simulation's cost per 1,000 live particles: one frame of a system held at a
// steady 1,000 particles (1,000 emitted per second, each living one second) advancing, dying and
// being replaced, with gravity on. Reports nanoseconds per frame and heap allocations per
// steady-state frame ("allocs_per_frame", which should read 0). A second case scales the same
// system to 10,000 particles to show the cost grows in step with the count.
#include "bench/AllocationCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

void Measure(benchmark::State& state, int particles) {
    World world(1);
    GameObject& object = world.CreateObject("Sparks");
    object.SetActive(false);
    auto& system = object.AddComponent<ParticleSystem>();
    system.maxParticles = particles * 2;
    system.emissionRate = static_cast<float>(particles);
    system.startLifetime = 1.0f;
    system.gravityModifier = 1.0f;
    object.SetActive(true);
    Random random(7);
    // Two lifetimes: emission and deaths balance from here on.
    for (int i = 0; i < 144; ++i)
        system.Simulate(FrameTime, random);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        system.Simulate(FrameTime, random);
        benchmark::DoNotOptimize(system.Particles().data());
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_frame"] =
        std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["particles"] = system.ParticleCount();

    constexpr int countedFrames = 500;
    const long long before = bench::AllocationCount();
    for (int i = 0; i < countedFrames; ++i)
        system.Simulate(FrameTime, random);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / countedFrames;
}

void BM_ParticleSimulation1000(benchmark::State& state) {
    Measure(state, 1000);
}
void BM_ParticleSimulation10000(benchmark::State& state) {
    Measure(state, 10000);
}
BENCHMARK(BM_ParticleSimulation1000);
BENCHMARK(BM_ParticleSimulation10000);

} // namespace
} // namespace bl

// Engine-core costs per frame: the component update loop, timed-sequence resumption and raising
// an event hook, each with the heap allocations of a steady-state frame ("allocs_per_frame",
// which should read 0).
#include "bench/AllocationCounter.h"

#include "engine/core/CallbackList.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;
constexpr int Count = 1000;

/// A component that takes part in every frame and does nothing there.
class EmptyUpdate final : public Component {
public:
    void OnUpdate(const Clock& /*clock*/) override { benchmark::ClobberMemory(); }
};

/// Owns sequences that each wait for the next frame, forever.
class Waiter final : public Component {
public:
    Sequence EveryFrame() {
        for (;;)
            co_await NextFrame{};
    }
};

/// Times the benchmark loop and reports per-frame figures as counters. Allocations are counted
/// over extra frames after the loop, so that the benchmark library's own bookkeeping around the
/// loop is left out.
class FrameMeter {
public:
    FrameMeter(benchmark::State& state, World& world) : state_(state), world_(world) {}
    void Begin() { start_ = std::chrono::steady_clock::now(); }
    /// `items` is the number of components or sequences each frame handles.
    void End(int items, const char* itemCounter) {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        const double frames = static_cast<double>(state_.iterations());
        const double nsPerFrame = std::chrono::duration<double, std::nano>(elapsed).count() / frames;
        state_.counters["ns_per_frame"] = nsPerFrame;
        state_.counters[itemCounter] = nsPerFrame / items;

        constexpr int countedFrames = 200;
        const long long before = bench::AllocationCount();
        world_.StepFrames(countedFrames, FrameTime);
        state_.counters["allocs_per_frame"] =
            static_cast<double>(bench::AllocationCount() - before) / countedFrames;
    }

private:
    benchmark::State& state_;
    World& world_;
    std::chrono::steady_clock::time_point start_;
};

void BM_FrameWithEmptyUpdates(benchmark::State& state) {
    World world;
    world.Scenes().CreateScene("Bench");
    for (int i = 0; i < Count; ++i)
        world.CreateObject("Object").AddComponent<EmptyUpdate>();
    // Let starts, first fixed steps and any one-time growth happen before measuring.
    world.StepFrames(10, FrameTime);
    FrameMeter meter(state, world);
    meter.Begin();
    for (auto _ : state)
        world.Step(FrameTime);
    meter.End(Count, "ns_per_component");
}
BENCHMARK(BM_FrameWithEmptyUpdates);

void BM_FrameResumingSequences(benchmark::State& state) {
    World world;
    world.Scenes().CreateScene("Bench");
    Waiter& waiter = world.CreateObject("Waiter").AddComponent<Waiter>();
    for (int i = 0; i < Count; ++i)
        waiter.StartSequence(waiter.EveryFrame());
    world.StepFrames(10, FrameTime);
    if (world.Sequences().RunningCount() != Count)
        state.SkipWithError("the sequences did not all keep running");
    FrameMeter meter(state, world);
    meter.Begin();
    for (auto _ : state)
        world.Step(FrameTime);
    meter.End(Count, "ns_per_sequence");
}
BENCHMARK(BM_FrameResumingSequences);

/// Raising a hook with eight subscribers: member functions of components and a lambda.
void BM_RaiseEventHook(benchmark::State& state) {
    struct Listener final : Component {
        float sum = 0;
        void Heard(float value) { sum += value; }
    };
    World world;
    world.Scenes().CreateScene("Bench");
    CallbackList<float> hook;
    for (int i = 0; i < 7; ++i)
        hook.Add(&world.CreateObject("Listener").AddComponent<Listener>(), &Listener::Heard);
    float total = 0;
    hook.Add([&total](float value) { total += value; });
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        hook.Invoke(1.0f);
        benchmark::DoNotOptimize(total);
    }
    state.counters["allocs_per_raise"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaiseEventHook);

} // namespace
} // namespace bl

BENCHMARK_MAIN();

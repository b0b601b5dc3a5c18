// Scheduling a whole replay on the scripted input source: 200,000 changes listed in time order,
// in reverse and shuffled. The three should cost about the same (one sort and one merge);
// inserting changes one at a time made the reversed list many times slower than the ordered one.
#include "engine/input/ScriptedInputSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace bl {
namespace {

constexpr int Changes = 200000;

enum class Order { InTime, Reversed, Shuffled };

std::vector<ScriptedInputEvent> MakeReplay(Order order) {
    std::vector<ScriptedInputEvent> events(Changes);
    for (int i = 0; i < Changes; ++i) {
        ScriptedInputEvent& event = events[static_cast<std::size_t>(i)];
        event.time = i / 72.0;
        event.kind = ScriptedInputEvent::Kind::Pose;
        event.device = InputDevice::RightHand;
        event.hasPosition = true;
        event.position = Vector3(0.001f * static_cast<float>(i), 1, 0);
    }
    if (order == Order::Reversed)
        std::reverse(events.begin(), events.end());
    else if (order == Order::Shuffled)
        std::shuffle(events.begin(), events.end(), std::mt19937(7));
    return events;
}

void BM_ScheduleReplay(benchmark::State& state) {
    const std::vector<ScriptedInputEvent> events = MakeReplay(static_cast<Order>(state.range(0)));
    for (auto _ : state) {
        ScriptedInputSource source;
        source.Schedule(events);
        benchmark::DoNotOptimize(source.PendingCount());
    }
    state.SetItemsProcessed(state.iterations() * Changes);
}
BENCHMARK(BM_ScheduleReplay)
    ->ArgName("order")
    ->Arg(static_cast<int>(Order::InTime))
    ->Arg(static_cast<int>(Order::Reversed))
    ->Arg(static_cast<int>(Order::Shuffled))
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bl

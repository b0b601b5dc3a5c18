// The cost of one line cast through a room holding N box colliders (N = 10, 100, 1000) spread on
// a grid, half of them on a layer the cast skips, with the heap allocations per cast
// ("allocs_per_cast", which should read 0).
#include "bench/AllocationCounter.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace bl {
namespace {

void BM_Linecast(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    World world;
    world.Scenes().CreateScene("Bench");
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(boxes))));
    for (int i = 0; i < boxes; ++i) {
        GameObject& box = world.CreateObject("Box");
        box.SetLayer(i % 2);
        box.GetTransform().SetPosition(
            {static_cast<float>(i % side) * 0.5f, 1.0f, static_cast<float>(i / side) * 0.5f});
        box.AddComponent<BoxCollider>().size = Vector3(0.2f);
    }
    world.StepFrames(2, 1.0f / 72.0f);
    const float far = static_cast<float>(side) * 0.5f;
    RaycastHit hit;
    int hits = 0;
    // Warm-up: the query's own buffers reach their size here.
    Physics::Linecast({-1, 1, -1}, {far, 1, far}, hit, 1u);
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        hits += Physics::Linecast({-1, 1, -1}, {far, 1, far}, hit, 1u) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["allocs_per_cast"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
    if (boxes > 0 && hits == 0)
        state.SkipWithError("the cast hits nothing");
}
BENCHMARK(BM_Linecast)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
} // namespace bl

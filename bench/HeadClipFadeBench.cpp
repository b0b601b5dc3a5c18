// The head-clip fade's per-frame cost: one full frame of a world that holds the fade, its head
// camera and N small box colliders inside the fade's query sphere (N = 10, 100, 1000), against
// the same world without the fade. Reports nanoseconds per frame and heap allocations per
// steady-state frame ("allocs_per_frame", which should read 0).
#include "bench/FrameMeasure.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/XRHeadClipFade.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

/// A player rig with a head camera at 1.6 m and `boxes` 2 cm boxes spread over a sphere 0.15 m
/// around the head, so that every box overlaps the fade's 0.2 m query sphere.
struct ClutteredHead {
    World world;
    XRHeadClipFade* fade = nullptr;

    ClutteredHead(int boxes, bool withFade) {
        world.Scenes().CreateScene("Bench");
        GameObject& rig = world.CreateObject("Rig");
        GameObject& head = world.CreateObject("Head");
        head.GetTransform().SetParent(&rig.GetTransform(), false);
        head.GetTransform().SetLocalPosition({0, 1.6f, 0});
        head.SetTag("MainCamera");
        head.AddComponent<Camera>();
        if (withFade)
            fade = &rig.AddComponent<XRHeadClipFade>();
        const Vector3 center = head.GetTransform().Position();
        for (int i = 0; i < boxes; ++i) {
            // Points of a Fibonacci sphere: evenly spread directions.
            const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(boxes);
            const float ring = std::sqrt(1.0f - y * y);
            const float turn = 2.399963f * static_cast<float>(i);
            GameObject& box = world.CreateObject("Box");
            box.GetTransform().SetPosition(center +
                                           Vector3(ring * std::cos(turn), y, ring * std::sin(turn)) * 0.15f);
            box.AddComponent<BoxCollider>().size = Vector3(0.02f);
        }
        // Starts, the overlay and any one-time growth happen before measuring.
        world.StepFrames(10, FrameTime);
    }
};

void Measure(benchmark::State& state, bool withFade) {
    const int boxes = static_cast<int>(state.range(0));
    ClutteredHead scene(boxes, withFade);
    if (withFade && !(scene.fade->CurrentAlpha() > 0.0f))
        state.SkipWithError("the boxes do not fade the view");
    bench::MeasureWorldFrames(state, scene.world, FrameTime, 200);
}

void BM_FrameWithHeadClipFade(benchmark::State& state) {
    Measure(state, true);
}
void BM_FrameWithoutHeadClipFade(benchmark::State& state) {
    Measure(state, false);
}
BENCHMARK(BM_FrameWithHeadClipFade)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_FrameWithoutHeadClipFade)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
} // namespace bl

// The render world's share of a frame with 1,000 renderers of which one moves: describing the
// frame (views, items, material slots, lights) and the none device deciding what to upload. Each
// reports the heap allocations of a steady-state frame ("allocs_per_frame", which should read 0)
// and the transform uploads per frame (which should read 1).
#include "bench/AllocationCounter.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NoneRenderDevice.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"

#include <benchmark/benchmark.h>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

/// A scene of `count` cube renderers sharing one mesh and one material, a stereo camera and a
/// light, shown on a none device.
struct RenderScene {
    World world;
    RenderSystem& render;
    NoneRenderDevice* device = nullptr;
    Transform* moving = nullptr;

    explicit RenderScene(int count) : render(world.System<RenderSystem>()) {
        world.Scenes().CreateScene("Bench");
        auto none = std::make_unique<NoneRenderDevice>();
        device = none.get();
        render.SetDevice(std::move(none));
        RenderAssets& assets = world.System<RenderAssets>();
        Mesh& cube = assets.PrimitiveMesh(PrimitiveType::Cube);
        Material* material = assets.DefaultMaterial();
        for (int i = 0; i < count; ++i) {
            GameObject& object = world.CreateObject("Renderer");
            object.GetTransform().SetPosition({static_cast<float>(i % 32), 0, static_cast<float>(i / 32)});
            object.AddComponent<MeshFilter>().mesh = &cube;
            object.AddComponent<MeshRenderer>().SetSharedMaterial(material);
            if (i == count / 2)
                moving = &object.GetTransform();
        }
        GameObject& head = world.CreateObject("Head");
        head.AddComponent<Camera>().stereoEnabled = true;
        world.CreateObject("Lamp").AddComponent<Light>();
        // First uploads and every one-time growth happen before measuring.
        world.StepFrames(10, FrameTime);
    }

    void Move(long long frame) { moving->SetLocalPosition({0.0f, static_cast<float>(frame % 7), 0.0f}); }
};

/// RenderSystem::Present alone: the render phase of a frame.
void BM_RenderSystemPresentOneMoving(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RenderScene scene(count);
    long long frame = 0;
    for (auto _ : state) {
        scene.Move(++frame);
        scene.render.Present();
    }
    // Counted over extra frames after the loop, so the benchmark library's own bookkeeping is
    // left out.
    constexpr int countedFrames = 200;
    const int uploadsBefore = scene.device->Total().transformUploads;
    const long long before = bench::AllocationCount();
    for (int i = 0; i < countedFrames; ++i) {
        scene.Move(++frame);
        scene.render.Present();
    }
    const long long allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / countedFrames;
    state.counters["transform_uploads_per_frame"] =
        static_cast<double>(scene.device->Total().transformUploads - uploadsBefore) / countedFrames;
    if (allocations != 0)
        state.SkipWithError("a steady-state render frame allocated");
}
BENCHMARK(BM_RenderSystemPresentOneMoving)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// A whole world frame with the same scene, for the render share's context.
void BM_WorldFrameWithRenderersOneMoving(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RenderScene scene(count);
    long long frame = 0;
    for (auto _ : state) {
        scene.Move(++frame);
        scene.world.Step(FrameTime);
    }
    constexpr int countedFrames = 200;
    const long long before = bench::AllocationCount();
    for (int i = 0; i < countedFrames; ++i) {
        scene.Move(++frame);
        scene.world.Step(FrameTime);
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / countedFrames;
}
BENCHMARK(BM_WorldFrameWithRenderersOneMoving)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bl

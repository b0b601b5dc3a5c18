// The render world's share of a frame with 1,000 renderers of which one moves: describing the
// frame (views, items, material slots, lights) and the none device deciding what to upload; and
// the render phase's own CPU (no graphics driver) with the device also culling, sorting and
// batching each view as the OpenGL device does, on that scene and on the escape room. Each
// reports the heap allocations of a steady-state frame ("allocs_per_frame", which should read 0);
// the first the transform uploads per frame (which should read 1), the others the draws.
#include "bench/AllocationCounter.h"

#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NoneRenderDevice.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"

#include "game/GamePlugin.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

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

    explicit RenderScene(int count, NoneRenderDevice::Work work = NoneRenderDevice::Work::Counts)
        : render(world.System<RenderSystem>()) {
        world.Scenes().CreateScene("Bench");
        auto none = std::make_unique<NoneRenderDevice>(work);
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

/// Times `frames` Present calls after the benchmark loop and reports per frame: allocations, the
/// draws a backend would make, and the CPU time per visible draw.
void ReportDraws(benchmark::State& state, RenderSystem& render, const NoneRenderDevice& device,
                 const std::function<void()>& beforeFrame) {
    constexpr int countedFrames = 200;
    const RenderDeviceCounts before = device.Total();
    const long long allocationsBefore = bench::AllocationCount();
    for (int i = 0; i < countedFrames; ++i) {
        beforeFrame();
        render.Present();
    }
    const long long allocations = bench::AllocationCount() - allocationsBefore;
    const RenderDeviceCounts& after = device.Total();
    const double visible = static_cast<double>(after.itemsVisible - before.itemsVisible) / countedFrames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / countedFrames;
    state.counters["draw_calls"] = static_cast<double>(after.drawCalls - before.drawCalls) / countedFrames;
    state.counters["visible_items"] = visible;
    state.counters["culled_items"] = static_cast<double>(after.itemsCulled - before.itemsCulled) / countedFrames;
    state.counters["time_per_visible_item"] =
        benchmark::Counter(visible, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (allocations != 0)
        state.SkipWithError("a steady-state render frame allocated");
}

/// RenderSystem::Present with a device that also culls, sorts and batches each eye: the render
/// phase's own CPU, without a graphics driver's.
void BM_RenderPhaseDrawsOneMoving(benchmark::State& state) {
    RenderScene scene(static_cast<int>(state.range(0)), NoneRenderDevice::Work::Draws);
    long long frame = 0;
    for (auto _ : state) {
        scene.Move(++frame);
        scene.render.Present();
    }
    ReportDraws(state, scene.render, *scene.device, [&] { scene.Move(++frame); });
}
BENCHMARK(BM_RenderPhaseDrawsOneMoving)->Arg(1000)->Unit(benchmark::kMicrosecond);

std::string AssetsFolder() {
    if (const char* folder = std::getenv("BLACKLIGHT_ASSETS"); folder && *folder)
        return folder;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string();
}

/// The same on the escape room, headless, the head looking at the east wall as in the OpenGL
/// benchmark; the world steps between frames (outside the timing) so the torch's reveal and the
/// room's motion are what they are in play.
void BM_EscapeRoomRenderPhase(benchmark::State& state) {
    World world(GamePlugins(), 1);
    auto none = std::make_unique<NoneRenderDevice>(NoneRenderDevice::Work::Draws);
    NoneRenderDevice& device = *none;
    RenderSystem& render = world.System<RenderSystem>();
    render.SetDevice(std::move(none));
    InstallSceneFiles(world, AssetsFolder());
    std::string error;
    if (!world.Scenes().LoadSceneNow("EscapeRoom", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    world.System<InputSystem>().Scripted().SetPose(InputDevice::Head, {0.3f, 1.5f, 0.5f}, math::Euler(0, 90, 0));
    world.StepFrames(120, FrameTime);
    for (auto _ : state) {
        state.PauseTiming();
        world.Step(FrameTime);
        state.ResumeTiming();
        render.Present();
    }
    ReportDraws(state, render, device, [] {});
}
BENCHMARK(BM_EscapeRoomRenderPhase)->Unit(benchmark::kMicrosecond);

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

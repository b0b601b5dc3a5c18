// The OpenGL device drawing the escape room in a 1280 x 720 window (under Xvfb: Mesa's software
// rasteriser, so the frame rate is for the record, not a target). One benchmark runs whole frames
// (the world's step, drawing, and waiting for the picture to be finished) and reports frames per
// second; the other times only the render phase on the CPU (describing the frame and submitting
// it, the driver's share included) and reports per frame its draw calls, state changes, uniform
// uploads, the meshes drawn and those culled, and the shadow maps' depth passes and their draw
// calls. Each reports the heap allocations
// of a steady-state frame ("allocs_per_frame", which should read 0). Without a display both say
// so and skip.
#include "bench/AllocationCounter.h"

#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "engine/xr/XRGrabInteractable.h"
#include "game/GamePlugin.h"
#include "game/UVFlashlight.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

std::string AssetsFolder() {
    if (const char* folder = std::getenv("BLACKLIGHT_ASSETS"); folder && *folder)
        return folder;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string();
}

/// The escape room in a hidden 1280 x 720 window, the torch switched on and lighting the east
/// wall's writing from the player's hand height, the head looking at it.
struct GlRoom {
    std::unique_ptr<OpenGlWindow> window;
    std::unique_ptr<World> world;
    OpenGlRenderDevice* device = nullptr;
    std::string error;

    GlRoom() {
        window = OpenGlWindow::Open({.width = 1280, .height = 720, .visible = false, .verticalSync = false},
                                    error);
        if (!window)
            return;
        world = std::make_unique<World>(GamePlugins(), 1);
        auto made = std::make_unique<OpenGlRenderDevice>(*window, *world);
        device = made.get();
        world->System<RenderSystem>().SetDevice(std::move(made));
        InstallSceneFiles(*world, AssetsFolder());
        if (!world->Scenes().LoadSceneNow("EscapeRoom", &error)) {
            world.reset();
            return;
        }
        world->System<InputSystem>().Scripted().SetPose(InputDevice::Head, {0.3f, 1.5f, 0.5f},
                                                        math::Euler(0, 90, 0));
        world->Step(FrameTime);
        if (GameObject* torch = world->Find("UV Torch")) {
            torch->GetComponent<Rigidbody>()->isKinematic = true;
            torch->GetComponent<MeshRenderer>()->SetEnabled(false);
            torch->GetTransform().SetPosition({1.2f, 1.3f, 0.55f});
            torch->GetTransform().SetRotation(math::LookRotation({0.78f, 0.2f, 0.0f}));
            torch->GetComponent<UVFlashlight>()->GrabInteractable()->activated.Invoke(ActivateEventArgs{});
        }
        // First uploads, the reveal's rise and every one-time growth happen before measuring.
        world->StepFrames(120, FrameTime);
        device->Finish();
    }
    ~GlRoom() {
        world.reset(); // frees the device's OpenGL objects while the context lives
    }
    bool Ready(benchmark::State& state) {
        if (!OpenGlWindow::DisplayAvailable()) {
            state.SkipWithError(
                "no DISPLAY: run the benchmark under xvfb-run -a -s \"-screen 0 1280x720x24\"");
            return false;
        }
        if (!world) {
            state.SkipWithError(error.c_str());
            return false;
        }
        return true;
    }
};

/// Whole frames of the escape room: step, draw, finish, present.
void BM_OpenGlEscapeRoomFrame(benchmark::State& state) {
    GlRoom room;
    if (!room.Ready(state))
        return;
    const long long allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        room.world->Step(FrameTime);
        room.device->Finish();
        room.window->SwapBuffers();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = room.device->LastFrameStats().drawCalls;
    state.counters["shadow_passes"] = room.device->LastFrameStats().shadowPasses;
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / frames;
}
BENCHMARK(BM_OpenGlEscapeRoomFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The render phase alone on the CPU: RenderSystem::Present (describing the frame, the device's
/// uploads of what changed, its draw calls and state changes). The GPU's work is waited for
/// outside the timing. With `swayTorch` the torch turns a little every frame, as it does in a
/// hand: its shadow map is drawn anew each frame while the still lights keep theirs.
void MeasureSubmit(benchmark::State& state, bool swayTorch) {
    GlRoom room;
    if (!room.Ready(state))
        return;
    RenderSystem& render = room.world->System<RenderSystem>();
    GameObject* torch = room.world->Find("UV Torch");
    if (swayTorch && !torch) {
        state.SkipWithError("the room has no \"UV Torch\"");
        return;
    }
    const Quaternion sway[2] = {math::LookRotation({0.78f, 0.2f, 0.0f}), math::LookRotation({0.78f, 0.2f, 0.03f})};
    int frame = 0;
    const long long allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        if (swayTorch)
            torch->GetTransform().SetRotation(sway[++frame % 2]);
        render.Present();
        state.PauseTiming();
        room.device->Finish();
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    const OpenGlFrameStats& stats = room.device->LastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["state_changes"] = stats.stateChanges;
    state.counters["uniform_uploads"] = stats.uniformUploads;
    state.counters["items"] = stats.itemsDrawn;
    state.counters["items_culled"] = stats.itemsCulled;
    state.counters["shadow_passes"] = stats.shadowPasses;
    state.counters["shadow_draws"] = stats.shadowDraws;
    state.counters["shadow_maps_kept"] = stats.shadowMapsKept;
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / frames;
}

void BM_OpenGlEscapeRoomSubmit(benchmark::State& state) {
    MeasureSubmit(state, false);
}
BENCHMARK(BM_OpenGlEscapeRoomSubmit)->Unit(benchmark::kMicrosecond);

void BM_OpenGlEscapeRoomSubmitTorchMoving(benchmark::State& state) {
    MeasureSubmit(state, true);
}
BENCHMARK(BM_OpenGlEscapeRoomSubmitTorchMoving)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bl

// One frame of the room as the window plays it with keyboard and mouse: the desktop simulator
// drives the player, its active hand reaching along the pointer's ray to the torch on the desk
// (a ray cast through the world's physics each frame), and the interaction visuals place the
// box around the torch the hand would take. Against the same room driven by a scripted player
// whose hand touches nothing. Both on a render device that shows frames (drawing nothing), so
// that both build the same render frames and the visuals' pass runs in both. Reports
// nanoseconds per frame and heap allocations per steady-state frame ("allocs_per_frame", which
// should read 0).
#include "bench/AllocationCounter.h"

#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/input/DesktopSimulatorSource.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/xr/WorldHandReach.h"
#include "engine/xr/XRInteractionSystem.h"
#include "game/GamePlugin.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

std::string AssetsFolderForBench() {
    if (const char* folder = std::getenv("BLACKLIGHT_ASSETS"); folder && *folder)
        return folder;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string();
}

/// The pointer still on the torch in a 1280 x 720 window, as the mouse leaves it.
class StillMouse final : public DesktopInput {
public:
    DesktopInputState ReadDesktopInput() override {
        DesktopInputState state;
        state.windowSize = Vector2(1280.0f, 720.0f);
        state.cursor = Vector2(883.0f, 509.0f);
        return state;
    }
};

/// A device that shows frames, drawing nothing, so that the frame times the engine's side.
class ShowingDevice final : public RenderDevice {
public:
    std::string_view Name() const override { return "showing"; }
};

struct RoomFrame {
    World world{GamePlugins()};
    StillMouse mouse;
    WorldHandReach reach{world};
    std::string error;

    explicit RoomFrame(bool desktop) {
        InstallSceneFiles(world, AssetsFolderForBench());
        if (!world.Scenes().LoadSceneNow("EscapeRoom", &error))
            return;
        world.System<RenderSystem>().SetDevice(std::make_unique<ShowingDevice>());
        if (desktop) {
            auto source = std::make_unique<DesktopSimulatorSource>(mouse);
            source->reach = &reach;
            world.System<InputSystem>().SetSource(std::move(source));
        } else {
            ScriptedInputSource& input = world.System<InputSystem>().Scripted();
            input.SetPose(InputDevice::Head, Vector3(0, 1.6f, 0), math::Identity());
            input.SetPose(InputDevice::RightHand, Vector3(0.2f, 1.1f, 0.3f), math::Identity());
        }
        world.StepFrames(30, FrameTime);
        if (desktop && world.System<XRInteractionSystem>().Visuals().HoverShown() != 1)
            error = "the hand does not reach the torch";
    }
};

void Measure(benchmark::State& state, bool desktop) {
    RoomFrame room(desktop);
    if (!room.error.empty()) {
        state.SkipWithError(room.error.c_str());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        room.world.Step(FrameTime);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_frame"] =
        std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());
    constexpr int countedFrames = 200;
    const long long before = bench::AllocationCount();
    room.world.StepFrames(countedFrames, FrameTime);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / countedFrames;
}

void BM_DesktopHandsFrame(benchmark::State& state) {
    Measure(state, true);
}
void BM_ScriptedRoomFrame(benchmark::State& state) {
    Measure(state, false);
}
BENCHMARK(BM_DesktopHandsFrame);
BENCHMARK(BM_ScriptedRoomFrame);

} // namespace
} // namespace bl

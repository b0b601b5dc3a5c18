#include "app/Application.h"

#include "engine/audio/AudioWorld.h"
#include "engine/core/Host.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/StateTracer.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/device/LocalTime.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ReplayFile.h"
#include "game/GameTypes.h"

#include <cstdio>

namespace bl::app {
namespace {

/// The scripted player's pose before any input moves it: standing at the rig's origin, looking
/// ahead, hands in front at waist height (tracking space, metres). Without it the scripted head
/// would sit at the origin, in the floor.
void ScheduleStandingPose(ScriptedInputSource& input) {
    input.SetPose(0.0, InputDevice::Head, Vector3(0.0f, 1.6f, 0.0f), math::Identity());
    input.SetPose(0.0, InputDevice::LeftHand, Vector3(-0.2f, 1.1f, 0.3f), math::Identity());
    input.SetPose(0.0, InputDevice::RightHand, Vector3(0.2f, 1.1f, 0.3f), math::Identity());
}

} // namespace

int Application::Run() {
    StderrLogSink stderrSink;
    TraceLogSink traceSink;
    Log::AddSink(&stderrSink);
    bool tracing = false;
    if (!options_.trace.empty()) {
        if (!Trace::OpenFile(options_.trace)) {
            Log::RemoveSink(&stderrSink);
            std::fprintf(stderr, "blacklight: cannot write the trace file '%s'\n", options_.trace.c_str());
            return 1;
        }
        Log::AddSink(&traceSink);
        tracing = true;
    }
    if (!options_.prefs.empty())
        KeyValueStore::SetFilePath(options_.prefs);
    if (!options_.headless)
        Log::Info("There is no window backend yet: running headless");

    const int exitCode = RunWorld();

    // The world is gone by now, so its last messages are in the trace.
    if (tracing) {
        Log::RemoveSink(&traceSink);
        Trace::Close();
    }
    Log::RemoveSink(&stderrSink);
    return exitCode;
}

int Application::RunWorld() {
    RegisterAllTypes();
    World world(options_.seed);
    const std::string assets = ResolveAssetsFolder(options_.assets);
    InstallSceneFiles(world, assets);

    // A set clock lasts for this run only.
    struct ClockScope {
        bool set = false;
        ~ClockScope() {
            if (set)
                LocalTime::UseDeviceClock();
        }
    } clockScope;
    if (LocalDateTime clock = LocalTime::Now(); LocalTime::ParseTimeOfDay(options_.clockTime, clock)) {
        LocalTime::Set(clock);
        clockScope.set = true;
    }

    std::string error;
    if (!options_.audioCapture.empty() &&
        !world.System<AudioWorld>().UseCaptureDevice(options_.audioCapture, error)) {
        Log::Error(error);
        return 1;
    }
    ScriptedInputSource& input = world.System<InputSystem>().Scripted();
    ScheduleStandingPose(input);
    // Scheduled after the standing pose, so that the replay's first lines replace it.
    if (!options_.replay.empty() && !LoadReplay(options_.replay, input, error)) {
        Log::Error(error);
        return 2;
    }
    if (!world.Scenes().LoadSceneNow(options_.scene, &error)) {
        if (!world.Scenes().CanLoad(options_.scene))
            error += " (assets folder '" + assets + "')";
        Log::Error(error);
        return 1;
    }
    HeadlessHost host(static_cast<std::uint64_t>(options_.FrameCount()), options_.fixedDeltaTime);
    host.afterFrame = frameObserver_;
    const std::uint64_t frames = host.Run(world);
    char summary[128];
    std::snprintf(summary, sizeof summary, "Run finished after %llu frames, %.2f s of game time",
                  static_cast<unsigned long long>(frames), world.GetClock().time);
    Log::Info(summary);
    return 0;
}

} // namespace bl::app

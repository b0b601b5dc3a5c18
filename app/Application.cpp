#include "app/Application.h"

#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"

#include <cstdio>

namespace bl::app {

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

    std::string error;
    if (!world.Scenes().LoadSceneNow(options_.scene, &error)) {
        if (!world.Scenes().CanLoad(options_.scene))
            error += " (assets folder '" + assets + "')";
        Log::Error(error);
        return 1;
    }
    const int frames = options_.FrameCount();
    for (int frame = 0; frame < frames; ++frame)
        world.Step(options_.fixedDeltaTime);
    char summary[128];
    std::snprintf(summary, sizeof summary, "Run finished after %d frames, %.2f s of game time", frames,
                  world.GetClock().time);
    Log::Info(summary);
    return 0;
}

} // namespace bl::app

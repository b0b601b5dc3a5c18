// Runs the example's scene headless, its player driven by the example's replay: the player looks
// away, then turns to the beacon, which lights and starts spinning (a toolkit RotateObject bound
// to its OnLit in the scene file). Exits 0 when it lit, 1 otherwise.
#include "LookBeacon.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ReplayFile.h"
#include "engine/types/EnginePlugins.h"
#include "toolkit/ToolkitPlugin.h"
#include "toolkit/actions/RotateObject.h"

#include <cstdio>
#include <string>

int main() {
    bl::StderrLogSink log;
    bl::Log::AddSink(&log);
    bl::PluginList plugins = bl::EnginePlugins();
    plugins.push_back(&bl::ToolkitPlugin());
    plugins.push_back(&beacon::BeaconPlugin());
    bl::World world(plugins, 1);
    bl::InstallSceneFiles(world, BEACON_ASSETS);

    std::string error;
    if (!bl::LoadReplay(std::string(BEACON_ASSETS) + "/replays/look-at-beacon.jsonl",
                        world.System<bl::InputSystem>().Scripted(), error) ||
        !world.Scenes().LoadSceneNow("BeaconRoom", &error)) {
        std::fprintf(stderr, "beacon: %s\n", error.c_str());
        return 1;
    }
    bl::HeadlessHost host(3 * 72, 1.0f / 72.0f);
    host.Run(world);

    const beacon::LookBeacon* lookBeacon = world.FindFirstOfType<beacon::LookBeacon>(true);
    const bl::RotateObject* spin = world.FindFirstOfType<bl::RotateObject>(true);
    bl::Log::RemoveSink(&log);
    if (!lookBeacon || !lookBeacon->IsLit() || !spin || !spin->IsRotating()) {
        std::fprintf(stderr, "beacon: the beacon did not light\n");
        return 1;
    }
    std::printf("The beacon lit at %.2f s and spins\n", lookBeacon->LitAt());
    return 0;
}

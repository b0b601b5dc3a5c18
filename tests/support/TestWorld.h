#pragma once
#include "engine/core/Log.h"
#include "engine/core/Plugin.h"
#include "engine/core/World.h"

#include <string>

namespace bl::testing {

/// The plugins a test program's worlds are built from: each test program links the one source
/// that says which (the engine's tests the engine's plugins only, so they link no game code).
PluginList TestPlugins();

/// A world for one test: built from the program's plugins (TestPlugins), captures the log and
/// steps frames at a fixed frame time (1/72 s unless said otherwise).
class TestWorld {
public:
    explicit TestWorld(std::uint32_t seed = 1);
    /// A world of exactly these plugins.
    explicit TestWorld(const PluginList& plugins, std::uint32_t seed = 1);
    ~TestWorld();

    World& world() { return world_; }
    CapturingLogSink& log() { return log_; }

    /// An active root object of the active scene.
    GameObject& Create(const std::string& name, const Vector3& position = Vector3(0.0f));
    /// An active object under `parent`, at a local position.
    GameObject& CreateChild(GameObject& parent, const std::string& name,
                            const Vector3& localPosition = Vector3(0.0f));

    void Step(int frames = 1) { world_.StepFrames(frames, frameTime); }
    /// Steps until at least `seconds` of game time have passed.
    void StepSeconds(double seconds);

    float frameTime = 1.0f / 72.0f;

private:
    CapturingLogSink log_;
    World world_;
};

} // namespace bl::testing

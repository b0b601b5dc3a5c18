#pragma once
#include "engine/core/Trace.h"
#include "app/Options.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bl {
class OpenXrHost;
class World;
}

namespace bl::app {

/// One run of the game: installs the log sinks, the trace and the settings file, registers every
/// component type, schedules the replay file's input, loads the first scene from the assets
/// folder and steps the world.
class Application {
public:
    explicit Application(Options options) : options_(std::move(options)) {}

    /// Runs to the end. Returns the process exit code: 0 when the run completed, 1 when the
    /// trace, the audio capture or the screenshot could not be written in full, the first scene
    /// failed to load, a window run found no display or could not open its window, a headset run
    /// (--xr) found no runtime or headset, was refused its session or lost it, or the run ended
    /// short of its --seconds; 2 when two of its files are one file (before anything is opened) or
    /// the replay file could not be read or has a malformed line (before the first frame).
    int Run();

    /// Called after every frame with the running world, for tools and tests that watch the game.
    void SetFrameObserver(std::function<void(World&)> observer) { frameObserver_ = std::move(observer); }
    /// The headset host of a running --xr run, for the frame observer; null otherwise.
    OpenXrHost* Headset() const { return headset_; }

private:
    int RunWorld();
    /// How the run is set up, for the report's settings table.
    std::vector<std::pair<std::string, std::string>> RunSettings(World& world, const std::string& assets) const;

    Options options_;
    /// Whether the run got past its window and headset, so that its trace holds something.
    bool runBegun_ = false;
    /// The run's trace: opened before the world is made and checked after it has gone, so that
    /// it holds the world's last messages.
    Trace trace_;
    std::function<void(World&)> frameObserver_;
    OpenXrHost* headset_ = nullptr;
    /// The report file, opened before the run so that a report that cannot be written fails at
    /// once, not after a long playtest; the page is written into it when the run ends.
    std::FILE* reportFile_ = nullptr;
    std::string reportHtml_;
    bool reportMade_ = false;
};

} // namespace bl::app

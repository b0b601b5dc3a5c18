#pragma once
#include "app/Options.h"

#include <utility>

namespace bl::app {

/// One run of the game: installs the log sinks, the trace and the settings file, registers every
/// component type, loads the first scene from the assets folder and steps the world.
class Application {
public:
    explicit Application(Options options) : options_(std::move(options)) {}

    /// Runs to the end. Returns the process exit code: 0 when the run completed, 1 when the
    /// trace file could not be opened or the first scene failed to load.
    int Run();

private:
    int RunWorld();

    Options options_;
};

} // namespace bl::app

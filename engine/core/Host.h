#pragma once
#include <cstdint>
#include <functional>

namespace bl {

class World;

/// Drives a world's frames and owns their pacing: when each frame runs, how much time it
/// advances, and when it will be shown. The headless host steps at a fixed frame time as fast as
/// it can; a window host steps at real time with a capped step; an XR host steps at the runtime's
/// predicted display time.
class Host {
public:
    virtual ~Host() = default;

    /// Runs frames of `world` until the host's end condition or until `ShouldStop` returns true
    /// after a frame. Returns the number of frames run.
    virtual std::uint64_t Run(World& world) = 0;

    /// Called after every frame with the running world, for tools and tests that watch the game.
    std::function<void(World&)> afterFrame;
    /// Checked after every frame; true ends the run (a quit request, a closed window).
    std::function<bool()> shouldStop;
};

/// Steps at a fixed frame time, as fast as the machine allows: the same inputs and seed give the
/// same run. Each frame's display time is the world's unscaled time at its end.
class HeadlessHost final : public Host {
public:
    /// `frames` frames of `frameTime` seconds each.
    HeadlessHost(std::uint64_t frames, float frameTime) : frames_(frames), frameTime_(frameTime) {}

    std::uint64_t Run(World& world) override;

private:
    std::uint64_t frames_;
    float frameTime_;
};

} // namespace bl

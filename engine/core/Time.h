#pragma once
#include <cstdint>

namespace bl {

/// A world's frame clock, handed to the frame hooks. Inside fixed updates DeltaTime is the fixed step.
struct Clock {
    /// Game time since start, seconds (scaled).
    double time = 0;
    /// Real time since start, seconds.
    double unscaledTime = 0;
    /// Scaled time step of this frame, seconds.
    float deltaTime = 0;
    /// Unscaled time step of this frame, seconds.
    float unscaledDeltaTime = 0;
    /// = 1/72 s. Time step of one physics step.
    float fixedDeltaTime = 1.0f / 72.0f;
    /// = 1. Game time runs this much faster than real time.
    float timeScale = 1.0f;
    /// = 1/3 s. Longest scaled frame step: a longer frame advances game time and the fixed steps
    /// by this much only.
    float maximumDeltaTime = 1.0f / 3.0f;
    /// When this frame will be shown, seconds on the host's clock: the XR runtime's predicted
    /// display time, or the unscaled time for hosts without one.
    double displayTime = 0;
    /// Frames begun since start; the first frame is frame 1.
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
};

} // namespace bl

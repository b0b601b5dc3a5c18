#pragma once
#include "engine/core/Host.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bl {

class DesktopSimulatorSource;
class TrackedPoseDriver;
class OpenGlRenderDevice;
class OpenGlWindow;

/// How a window host paces and ends its run.
struct WindowHostSettings {
    /// = none: real time. A fixed game time per frame instead (repeatable runs, screenshots).
    std::optional<float> fixedStep;
    /// = 0.1, seconds. Longest real-time step: a stall (a window drag, a debugger) becomes a
    /// slow frame, not a jump.
    float maxStep = 0.1f;
    /// Ends the run after this many frames; none to run until the window closes.
    std::optional<std::uint64_t> frames;
    /// Ends the run once this much game time has passed; none to run until the window closes.
    std::optional<double> seconds;
    /// A PNG file that receives the last frame of the run; empty for none.
    std::string screenshot;
};

/// Steps a world at real time (capped) in a window: polls the window's events, steps, presents,
/// and shows the frame time in the title. With the desktop simulator it shows a hint of the F1
/// key list on the first frames and the list itself while it is open, and marks where the
/// hands are (the one the mouse moves brighter).
class WindowHost final : public Host {
public:
    /// `window` and `device` (the world's render device) must outlive the host; `simulator` may
    /// be null (a replay drives the player).
    WindowHost(OpenGlWindow& window, OpenGlRenderDevice& device, DesktopSimulatorSource* simulator,
               WindowHostSettings settings);

    std::uint64_t Run(World& world) override;

    /// Why the run failed (the screenshot could not be written); empty when it did not.
    const std::string& Error() const { return error_; }

private:
    void UpdateHud(double gameTime);
    void MarkHands(World& world);
    void UpdateTitle(double frameSeconds, double now, std::uint64_t frame);

    OpenGlWindow& window_;
    OpenGlRenderDevice& device_;
    DesktopSimulatorSource* simulator_;
    WindowHostSettings settings_;
    std::string error_;
    std::string hud_;
    std::vector<TrackedPoseDriver*> drivers_;
    std::array<char, 96> title_{};
    double titleShownAt_ = -1.0;
    double frameTimeSum_ = 0.0;
    int frameTimeCount_ = 0;
};

} // namespace bl

/*
 * Runs a world in a window, one frame per turn of a loop, until a frame or time limit, a close
 * request or a stop callback ends it. Each turn polls events, chooses the step length, gives the
 * render device its HUD text and markers, steps the world and then presents. The text and markers
 * are set before the step so that they belong to the frame presented after it. When a screenshot
 * is asked for, the device captures throughout the run and the file is written once the loop has
 * ended.
 */
#include "engine/render/gl/WindowHost.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/DesktopSimulatorSource.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "engine/render/gl/PngFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bl {
namespace {

/// How long the hint of the key list stays up unless F1 is pressed first, game seconds.
constexpr double HintSeconds = 12.0;

double Now() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed. Its starting point is
    // arbitrary, so only differences between two results mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

WindowHost::WindowHost(OpenGlWindow& window, OpenGlRenderDevice& device, DesktopSimulatorSource* simulator,
                       WindowHostSettings settings)
    : window_(window), device_(device), simulator_(simulator), settings_(std::move(settings)) {
    // Both buffers are members that are cleared and refilled each frame; clearing keeps their
    // capacity, so a usual frame need not allocate.
    hud_.reserve(1024);
    drivers_.reserve(8);
}

void WindowHost::MarkHands(World& world) {
    if (!simulator_)
        return;
    // The hands' objects as of the last frame: their poses lag the mouse by one frame, which
    // no one sees.
    drivers_.clear();
    world.FindAllOfType<TrackedPoseDriver>(drivers_);
    std::array<OpenGlRenderDevice::Marker, OpenGlRenderDevice::MaxMarkers> markers{};
    int count = 0;
    for (const TrackedPoseDriver* driver : drivers_) {
        // The head has no marker, and drivers beyond MaxMarkers are skipped, which keeps count
        // within the array.
        if (driver->device == InputDevice::Head || count == OpenGlRenderDevice::MaxMarkers)
            continue;
        const bool active = driver->device == simulator_->ActiveHand();
        markers[static_cast<std::size_t>(count++)] = {driver->GetTransform().Position(),
                                                      active ? Color(0.95f, 0.9f, 0.6f, 0.9f)
                                                             : Color(0.6f, 0.6f, 0.6f, 0.5f)};
    }
    // The view's centre, which mouse look turns about and where the pointer rests to reach straight ahead.
    if (const Camera* camera = Camera::Main(world); camera && count < OpenGlRenderDevice::MaxMarkers) {
        const Transform& head = camera->GetTransform();
        // Placed two units along the view direction: a level view from a height of 1.6 puts the
        // marker at 1.6 as well. It is added last, so it is left out when the hands have used up
        // the markers.
        markers[static_cast<std::size_t>(count++)] = {head.Position() + head.Forward() * 2.0f,
                                                      Color(1.0f, 1.0f, 1.0f, 0.6f)};
    }
    // The span covers only the filled entries and points into a local array that ends with this
    // call.
    device_.SetMarkers(std::span(markers.data(), static_cast<std::size_t>(count)));
}

void WindowHost::UpdateHud(double gameTime) {
    // The text is built anew each frame and is sent even when empty, which is how a closed list or
    // an expired hint leaves the screen.
    hud_.clear();
    if (simulator_) {
        if (simulator_->HelpVisible()) {
            hud_ += "Desktop headset simulator (F1 hides this)\n";
            for (const DesktopSimulatorSource::HelpLine& line : DesktopSimulatorSource::HelpLines()) {
                hud_ += line.keys;
                hud_ += ": ";
                hud_ += line.action;
                hud_ += '\n';
            }
            hud_ += simulator_->ActiveHand() == InputDevice::LeftHand ? "The mouse moves the left hand"
                                                                      : "The mouse moves the right hand";
        } else if (!simulator_->HelpEverOpened() && gameTime < HintSeconds) {
            // Shown at 5 seconds if the list was never opened, gone from 12 seconds on. Once the
            // list has been opened, closing it does not bring the hint back.
            hud_ = "Press F1 for the keyboard and mouse controls";
        }
    }
    device_.SetHudText(hud_);
}

void WindowHost::UpdateTitle(double frameSeconds, double now, std::uint64_t frame) {
    frameTimeSum_ += frameSeconds;
    ++frameTimeCount_;
    // titleShownAt_ starts at -1, so the first frame sets the title at once; after that at least
    // half a second passes between updates, while the sums above keep growing.
    if (titleShownAt_ >= 0.0 && now - titleShownAt_ < 0.5)
        return;
    // The mean over the frames since the last update: 30 frames taking 0.5 seconds give 16.7 ms
    // and 60 fps.
    const double average = frameTimeCount_ > 0 ? frameTimeSum_ / frameTimeCount_ : 0.0;
    // The frame number lets a program that drives the window by its events tell how far it is.
    std::snprintf(title_.data(), title_.size(), "Blacklight - %.1f ms per frame (%.0f fps), frame %llu",
                  average * 1000.0, average > 0.0 ? 1.0 / average : 0.0, static_cast<unsigned long long>(frame));
    window_.SetTitle(title_.data());
    titleShownAt_ = now;
    frameTimeSum_ = 0.0;
    frameTimeCount_ = 0;
}

std::uint64_t WindowHost::Run(World& world) {
    // Switched on before the first frame because a close request can make any frame the last one.
    device_.SetCapture(!settings_.screenshot.empty());
    std::uint64_t frame = 0;
    double last = Now();
    while (true) {
        if (settings_.frames && frame >= *settings_.frames)
            break;
        // The small tolerance absorbs rounding in the summed steps: with a limit of 1, a clock at
        // 0.9999999999 counts as finished instead of running one more frame.
        if (settings_.seconds && world.GetClock().unscaledTime >= *settings_.seconds - 1e-9)
            break;
        window_.PollEvents();
        if (window_.ShouldClose())
            break;
        const double now = Now();
        // Measured from the same point of the previous turn, so it includes stepping, presenting
        // and any wait for the display.
        const double elapsed = now - last;
        last = now;
        // In real time a stall of 3 seconds becomes a step of 0.1 with the default maxStep, and a
        // nearly zero time is raised to 0.0001 so the world still advances. A fixed step is used
        // as it is, without these bounds.
        const float step = settings_.fixedStep
                               ? *settings_.fixedStep
                               : static_cast<float>(std::clamp(elapsed, 1e-4, double(settings_.maxStep)));
        // Refreshed every frame so the simulator follows a camera whose field of view changes;
        // without a main camera it keeps the last value.
        if (simulator_)
            if (const Camera* camera = Camera::Main(world))
                simulator_->viewFieldOfView = camera->fieldOfView;
        UpdateHud(world.GetClock().unscaledTime);
        MarkHands(world);
        world.Step(step, world.GetClock().unscaledTime + step);
        window_.SwapBuffers();
        // Gets the measured time, not the bounded step, so a stall shows its true length in the
        // title.
        UpdateTitle(elapsed, now, frame);
        ++frame;
        if (afterFrame)
            afterFrame(world);
        // Asked after afterFrame has run, so a condition that callback sets ends the run in the
        // same turn.
        if (shouldStop && shouldStop())
            break;
    }
    // Every way out of the loop leads here. A failed write leaves its reason in error_, and the
    // frame count is returned either way, so callers have to look at Error().
    if (!settings_.screenshot.empty() &&
        !WritePng(settings_.screenshot, device_.CapturedWidth(), device_.CapturedHeight(),
                  device_.CapturedPixels(), error_))
        return frame;
    return frame;
}

} // namespace bl

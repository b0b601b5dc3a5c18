#pragma once
#include "engine/core/Host.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace bl {

class OpenGlRenderDevice;
class OpenGlWindow;

/// How an OpenXR host ends its run.
struct OpenXrHostSettings {
    /// Ends the run after this many frames; none to run until the runtime or the window ends it.
    std::optional<std::uint64_t> frames;
    /// Ends the run once this much game time has passed; none to run until the runtime ends it.
    std::optional<double> seconds;
    /// = 0.1, seconds. Longest step between two predicted display times (a stalled runtime).
    float maxStep = 0.1f;
    /// = 1/72, seconds. Frame time of a headless session, which has no frames of the runtime's
    /// to wait for: the host paces itself at this step in real time.
    float headlessFrameTime = 1.0f / 72.0f;
};

/// What the host has done so far, for tests and the end-of-run summary.
struct OpenXrHostStats {
    /// Frames the world stepped (the session was running).
    std::uint64_t framesStepped = 0;
    /// Frames ended with a projection layer of both eyes, and how many of those the runtime
    /// accepted.
    std::uint64_t framesSubmitted = 0;
    std::uint64_t framesAccepted = 0;
    /// The predicted display time of the last frame, seconds on the runtime's clock.
    double lastDisplayTime = 0.0;
    /// Whether the session reached the focused state at some time.
    bool reachedFocused = false;
    /// "stage", or "local" when the runtime has no stage (lowered by the standing height).
    std::string baseSpace;
    /// Pixels of one eye's image.
    int eyeWidth = 0, eyeHeight = 0;
};

/// Runs a world in a headset through an OpenXR runtime: an instance with the OpenGL extension, a
/// session bound to the window's OpenGL context, one swapchain per eye, and the runtime's frame
/// loop. Each frame waits for the runtime, steps the world at the predicted display time (the
/// input step reads the head and hands located for it, and the render step draws each eye's
/// located view into that eye's swapchain image; the window mirrors the left eye) and ends the
/// frame with a projection layer. The session's states are followed as the runtime reports them:
/// the world steps only while the session runs, input reads only while it is focused, the eyes
/// are drawn only while it is visible; the runtime stopping the session ends the run cleanly, a
/// lost session or instance ends it with an error. The main camera is made stereo, its eyes set
/// from the located views each frame. Each state change is traced as
/// "xr_session_state", each hand's interaction profile as "xr_interaction_profile".
class OpenXrHost final : public Host {
public:
    /// Connects to the runtime, finds the headset and makes the session and swapchains on the
    /// context of `window` (current on this thread), and installs the runtime's input source in
    /// `world`. Null with a one-line reason in `error` when there is no runtime, no headset, or
    /// the runtime refused the session. `window` and `device` must outlive the host; the host
    /// must go before `world`.
    static std::unique_ptr<OpenXrHost> Create(OpenGlWindow& window, OpenGlRenderDevice& device, World& world,
                                              OpenXrHostSettings settings, std::string& error);
    /// A session without graphics, where the runtime offers XR_MND_headless (servers, tests):
    /// tracking, actions and haptics as above, nothing drawn. The world steps at the settings'
    /// headless frame time, paced in real time, with display times from the runtime's clock.
    /// Null with a one-line reason as for Create, or when the runtime has no headless sessions.
    static std::unique_ptr<OpenXrHost> CreateHeadless(World& world, OpenXrHostSettings settings, std::string& error);
    ~OpenXrHost() override;
    OpenXrHost(const OpenXrHost&) = delete;
    OpenXrHost& operator=(const OpenXrHost&) = delete;

    std::uint64_t Run(World& world) override;

    /// Why the run failed (a lost session, a failed frame call); empty when it ended cleanly.
    const std::string& Error() const { return error_; }
    const OpenXrHostStats& Stats() const;
    /// The interaction profile bound to the hand ("/interaction_profiles/..."), empty for none.
    std::string InteractionProfile(bool rightHand) const;
    /// Whether the runtime accepted the last haptic impulse (true before any was sent).
    bool LastHapticAccepted() const;

private:
    struct State;
    explicit OpenXrHost(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    std::string error_;
};

} // namespace bl

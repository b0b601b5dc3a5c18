#pragma once
#include "engine/core/Host.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bl {

class OpenGlRenderDevice;
class OpenGlWindow;

/// The graphics API a headset session is bound with.
enum class XrGraphicsApi {
    /// Vulkan where the runtime offers it and a Vulkan device opens that can share images with
    /// the window's OpenGL, else OpenGL.
    Auto,
    /// XR_KHR_vulkan_enable2: the OpenGL device draws into Vulkan images of the program's own,
    /// which are blitted into the runtime's.
    Vulkan,
    /// XR_KHR_opengl_enable: the OpenGL device draws into the runtime's images.
    OpenGl,
};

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
    /// = Auto. The graphics API of a session with a window.
    XrGraphicsApi graphics = XrGraphicsApi::Auto;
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
    /// The session's graphics binding: "vulkan", "opengl", or "none" without graphics.
    std::string graphics;
    /// Wall time of the frames' own work (input, the world's step with the eyes drawn, the copy
    /// into the runtime's images, the frame's end), without the waits for the runtime's frame
    /// timing, seconds in all.
    double frameWorkSeconds = 0.0;
};

/// Runs a world in a headset through an OpenXR runtime: an instance with the graphics extensions,
/// a session bound to a Vulkan device or to the window's OpenGL context (XrGraphicsApi), one
/// swapchain per eye, and the runtime's frame loop. Each frame waits for the runtime, steps the world at the predicted display time (the
/// input step reads the head and hands located for it, and the render step draws each eye's
/// located view into that eye's swapchain image; the window mirrors the left eye) and ends the
/// frame with a projection layer. The session's states are followed as the runtime reports them:
/// the world steps only while the session runs, input reads only while it is focused, the eyes
/// are drawn only while it is visible; the runtime stopping the session ends the run cleanly, a
/// lost session or instance ends it with an error. The main camera is made stereo, its eyes set
/// from the located views each frame. Each state change is traced as
/// "xr_session_state" with the graphics binding in use, each hand's interaction profile as
/// "xr_interaction_profile".
class OpenXrHost final : public Host {
public:
    /// Connects to the runtime, finds the headset and makes the session and swapchains with the
    /// settings' graphics API, drawing on the context of `window` (current on this thread), and
    /// installs the runtime's input source in `world`. Null with a one-line reason in `error`
    /// when there is no runtime, no headset, neither graphics binding (naming what is missing),
    /// or the runtime refused the session. `window` and `device` must outlive the host; the host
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
    /// While on, each submitted frame reads both eyes' pictures back as they went to the runtime
    /// (from the binding's own image, before any copy), for EyePixels.
    void SetEyeCapture(bool capture);
    /// The last captured picture of eye 0 (left) or 1 (right): RGBA, top row first; empty
    /// before one was captured.
    const std::vector<std::uint8_t>& EyePixels(std::size_t eye) const;

private:
    struct State;
    explicit OpenXrHost(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    std::string error_;
};

} // namespace bl

#pragma once
#include "engine/input/InputSource.h"
#include "engine/xrruntime/OpenXr.h"

#include <array>
#include <string>

namespace bl {

class Trace;

/// The player's head and controllers as an OpenXR runtime tracks them: the head from the view
/// space, each hand's grip and aim poses, and one action set "gameplay" with the controls of
/// InputControl, bound for the common controller profiles. Poses are relative to the host's base
/// space (the stage, or a local space lowered by the standing height). Controls read only while
/// the session is focused; otherwise they read zero and the hands read untracked.
class OpenXrInputSource final : public InputSource {
public:
    /// `trace` receives the profile changes; it belongs to the world the source drives.
    explicit OpenXrInputSource(Trace& trace) : trace_(trace) {}
    /// Creates the actions, suggests their bindings and attaches the set to `session`. False
    /// with a one-line reason in `error`. The handles must outlive the source until Detach.
    bool Create(XrInstance instance, XrSession session, std::string& error);
    /// Stops every call into the runtime (its session is about to go); reads stay at zero.
    void Detach();

    /// What the next BeginFrame locates and syncs: the frame's predicted display time, the base
    /// space, and whether the session is focused (input) and running (tracking).
    void SetFrame(XrTime displayTime, XrSpace baseSpace, bool running, bool focused);
    /// Locates the head for the frame set by SetFrame now, before the input step does (the host
    /// needs it to place the eyes relative to the head).
    void LocateHead();
    /// Reads the interaction profile bound to each hand and writes an "xr_interaction_profile"
    /// trace event for each that changed. Runs when the runtime says a profile changed.
    void ReadInteractionProfiles();
    /// The profile bound to a hand ("/interaction_profiles/..."), empty when none.
    const std::string& InteractionProfile(InputDevice hand) const;

    void BeginFrame(double gameTime, double displayTime) override;
    TrackedPose Pose(InputDevice device) const override;
    Vector2 ControlValue(InputDevice hand, InputControl control) const override;
    /// A button (an on/off action) that went down and up again between two syncs shows in the
    /// range, as the runtime's change flag and time tell it.
    InputControlRange ControlRange(InputDevice hand, InputControl control) const override;
    /// Plays the impulse through the haptic action while focused.
    void SendHapticImpulse(InputDevice hand, float amplitude, float duration) override;

    /// A hand's aim pose (where a ray from the controller points), as of the last BeginFrame.
    TrackedPose AimPose(InputDevice hand) const;
    /// The result of the last haptic impulse handed to the runtime (XR_SUCCESS before any).
    XrResult LastHapticResult() const { return lastHapticResult_; }
    /// How many frames synced the action set with the runtime.
    std::uint64_t SyncedFrames() const { return syncedFrames_; }

private:
    Trace& trace_;
    /// An on/off action as last read: its state and the runtime's time of its last change.
    struct OnOffRead {
        bool on = false;
        XrTime lastChange = 0;
        /// Read while active at the previous frame (otherwise there is nothing to compare with).
        bool known = false;
    };
    struct Hand {
        XrPath path = XR_NULL_PATH;
        XrSpace grip = XR_NULL_HANDLE;
        XrSpace aim = XR_NULL_HANDLE;
        TrackedPose gripPose, aimPose;
        std::array<Vector2, InputControlCount> controls{};
        std::array<InputControlRange, InputControlCount> ranges{};
        std::array<OnOffRead, InputControlCount> onOff{};
        std::string profile;
    };
    bool CreateAction(XrActionType type, const char* name, const char* localizedName, XrAction& action,
                      std::string& error);
    void SuggestBindings();
    void Locate(XrSpace space, TrackedPose& pose) const;
    void ReadControls(Hand& hand);
    Hand* HandOf(InputDevice device);
    const Hand* HandOf(InputDevice device) const;

    XrInstance instance_ = XR_NULL_HANDLE;
    XrSession session_ = XR_NULL_HANDLE;
    XrActionSet set_ = XR_NULL_HANDLE;
    XrAction grip_ = XR_NULL_HANDLE, trigger_ = XR_NULL_HANDLE, thumbstick_ = XR_NULL_HANDLE;
    XrAction primary_ = XR_NULL_HANDLE, secondary_ = XR_NULL_HANDLE, menu_ = XR_NULL_HANDLE;
    XrAction thumbstickClick_ = XR_NULL_HANDLE, gripPose_ = XR_NULL_HANDLE, aimPose_ = XR_NULL_HANDLE;
    XrAction haptic_ = XR_NULL_HANDLE;
    XrSpace view_ = XR_NULL_HANDLE;
    std::array<Hand, 2> hands_{};
    TrackedPose head_;
    XrTime time_ = 0;
    XrSpace base_ = XR_NULL_HANDLE;
    bool running_ = false, focused_ = false;
    /// Whether this frame's xrSyncActions succeeded (the change flags then tell of this frame).
    bool synced_ = false;
    XrResult lastHapticResult_ = XR_SUCCESS;
    std::uint64_t syncedFrames_ = 0;
};

} // namespace bl

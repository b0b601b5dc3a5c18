#pragma once
#include "engine/core/WorldSystem.h"
#include "engine/input/ScriptedInputSource.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace bl {

class InputAction;
class Object;
class ReplayRecorder;
class TrackedPoseDriver;

/// One haptic impulse sent to a hand controller.
struct HapticImpulse {
    InputDevice hand = InputDevice::RightHand;
    /// 0..1.
    float amplitude = 0;
    /// Seconds.
    float duration = 0;
    /// Game seconds since start when it was sent.
    double time = 0;
};

/// The world's input service. At frame step 3 it brings the active input source up to the
/// frame's time, takes a snapshot of every pose and control, drives the tracked pose drivers and
/// updates the enabled input actions (raising their notifications). Everything read during the
/// rest of the frame comes from that snapshot. Without a source set, a built-in scripted source
/// is active.
class InputSystem final : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::Input;
    explicit InputSystem(World& world);
    ~InputSystem() override;

    void Input() override;

    /// The active source.
    InputSource& Source() { return source_ ? *source_ : scripted_; }
    /// Makes `source` the active source; none goes back to the built-in scripted source.
    void SetSource(std::unique_ptr<InputSource> source);
    /// The built-in scripted source (tests and replay files drive it).
    ScriptedInputSource& Scripted() { return scripted_; }
    /// Hands each frame's snapshot of poses and controls to `recorder` (none stops); it must
    /// outlive the system or be removed first.
    void SetRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }

    /// A device's pose as of this frame's input step.
    const TrackedPose& Pose(InputDevice device) const { return poses_[static_cast<int>(device)]; }
    /// A control's value as of this frame's input step.
    Vector2 ControlValue(InputDevice hand, InputControl control) const {
        return controls_[static_cast<int>(hand)][static_cast<int>(control)];
    }
    /// The lowest and highest magnitude a control had from the previous input step to this
    /// frame's (a press that came and went in between shows here; see ReadButton).
    InputControlRange ControlRange(InputDevice hand, InputControl control) const {
        return ranges_[static_cast<int>(hand)][static_cast<int>(control)];
    }

    /// Sends a haptic impulse to a hand: recorded here, forwarded to the source and written to
    /// the trace as a "haptic" event. `context` names the sender in the trace.
    void SendHapticImpulse(InputDevice hand, float amplitude, float duration,
                           const Object* context = nullptr);
    /// Impulses sent so far, oldest first (the most recent 1024 are kept).
    const std::vector<HapticImpulse>& HapticImpulses() const { return haptics_; }
    /// The most recent impulse sent to a hand, if any.
    std::optional<HapticImpulse> LastHapticImpulse(InputDevice hand) const;
    void ClearHapticImpulses();

    // Registration of enabled actions and drivers; their Enable/Disable call these.
    void Register(InputAction& action);
    void Unregister(InputAction& action);
    void Register(TrackedPoseDriver& driver);
    void Unregister(TrackedPoseDriver& driver);

private:
    ScriptedInputSource scripted_;
    std::unique_ptr<InputSource> source_;
    ReplayRecorder* recorder_ = nullptr;
    std::array<TrackedPose, InputDeviceCount> poses_{};
    std::array<std::array<Vector2, InputControlCount>, InputDeviceCount> controls_{};
    std::array<std::array<InputControlRange, InputControlCount>, InputDeviceCount> ranges_{};
    std::vector<InputAction*> actions_;
    std::vector<TrackedPoseDriver*> drivers_;
    /// Inside the update loops, removals leave holes that are compacted afterwards.
    bool updating_ = false;
    std::vector<HapticImpulse> haptics_;
    std::array<std::optional<HapticImpulse>, InputDeviceCount> lastHaptic_{};
};

} // namespace bl

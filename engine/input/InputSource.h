#pragma once
#include "engine/input/InputControl.h"

namespace bl {

/// Where the player's head, hands and controller inputs come from: a scripted player, a desktop
/// simulator or an XR runtime. The input system asks the active source once per frame.
class InputSource {
public:
    virtual ~InputSource() = default;

    /// Brings the source up to the frame: `gameTime` is game seconds since start, `displayTime`
    /// when the frame will be shown on the host's clock (an XR runtime predicts poses for it).
    /// Runs once per frame at the input step, before any read of that frame. By default it
    /// calls Update with the game time.
    virtual void BeginFrame(double gameTime, double /*displayTime*/) { Update(gameTime); }
    /// Brings a source that replays by game time up to `time` (game seconds since start).
    virtual void Update(double /*time*/) {}
    /// The device's pose in tracking space.
    virtual TrackedPose Pose(InputDevice device) const = 0;
    /// A hand control's value (see InputControl); the head has no controls and reads zero.
    virtual Vector2 ControlValue(InputDevice hand, InputControl control) const = 0;
    /// The lowest and highest magnitude a hand control had from the previous frame's input step
    /// to this one. By default just the value now: a source that sees only the present loses a
    /// press that came and went between two steps.
    virtual InputControlRange ControlRange(InputDevice hand, InputControl control) const {
        const float magnitude = ControlMagnitude(control, ControlValue(hand, control));
        return {magnitude, magnitude};
    }
    /// Plays a haptic impulse on a hand's device; sources without haptics ignore it.
    virtual void SendHapticImpulse(InputDevice /*hand*/, float /*amplitude*/, float /*duration*/) {}
};

} // namespace bl

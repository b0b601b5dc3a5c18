#pragma once
#include "engine/input/InputControl.h"

namespace bl {

/// Where the player's head, hands and controller inputs come from: a scripted player, a desktop
/// simulator or an XR runtime. The input system asks the active source once per frame.
class InputSource {
public:
    virtual ~InputSource() = default;

    /// Brings the source up to `time` (game seconds since start); runs once per frame at the
    /// input step, before any read of that frame.
    virtual void Update(double /*time*/) {}
    /// The device's pose in tracking space.
    virtual TrackedPose Pose(InputDevice device) const = 0;
    /// A hand control's value (see InputControl); the head has no controls and reads zero.
    virtual Vector2 ControlValue(InputDevice hand, InputControl control) const = 0;
    /// Plays a haptic impulse on a hand's device; sources without haptics ignore it.
    virtual void SendHapticImpulse(InputDevice /*hand*/, float /*amplitude*/, float /*duration*/) {}
};

} // namespace bl

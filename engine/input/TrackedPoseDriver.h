#pragma once
#include "engine/core/Component.h"
#include "engine/input/InputControl.h"

namespace bl {

template <class T> class TypeBuilder;

/// Sets its transform's local position and rotation from a tracked device every input step
/// (frame step 2), before the interaction framework and the updates read them. Put it on the
/// head camera and the hand objects under the rig's camera offset.
class TrackedPoseDriver : public Component {
public:
    /// = Head. The device whose pose drives the transform.
    InputDevice device = InputDevice::Head;

    /// Applies the device's current pose now (the input system calls this each input step).
    void ApplyPose(const TrackedPose& pose);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<TrackedPoseDriver>& type);
};

} // namespace bl

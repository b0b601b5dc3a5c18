/*
 * Copies a tracked device's pose into the object's local transform; enabling registers the driver
 * with the input system and applies the current pose, disabling unregisters it.
 */
#include "engine/input/TrackedPoseDriver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace bl {

void TrackedPoseDriver::ApplyPose(const TrackedPose& pose) {
    // An untracked pose changes nothing, so the transform keeps its last position and rotation.
    if (!pose.isTracked)
        return;
    Transform& transform = GetTransform();
    transform.SetLocalPosition(pose.position);
    transform.SetLocalRotation(pose.rotation);
}

void TrackedPoseDriver::OnEnable() {
    InputSystem& input = GetWorld().System<InputSystem>();
    input.Register(*this);
    // Take the current pose at once, so a driver enabled mid-frame is not a frame behind.
    ApplyPose(input.Pose(device));
}

void TrackedPoseDriver::OnDisable() {
    // The lookup may give null, and then there is nothing to unregister from.
    if (InputSystem* input = GetWorld().FindSystem<InputSystem>())
        input->Unregister(*this);
}

void TrackedPoseDriver::Reflect(TypeBuilder<TrackedPoseDriver>& type) {
    type.EnumField("device", &TrackedPoseDriver::device, {{"Head", 0}, {"LeftHand", 1}, {"RightHand", 2}})
        .SinglePerObject();
}

} // namespace bl

/*
 * Forwards a haptic impulse to the input device that HandDevice finds for the set hand; a failed
 * lookup gives false, while true only means that the request was passed on.
 */
#include "engine/xr/XRController.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace bl {

bool XRController::SendHapticImpulse(float amplitude, float duration) {
    InputDevice device;
    if (!HandDevice(handedness, device))
        return false;
    GetWorld().System<InputSystem>().SendHapticImpulse(device, amplitude, duration, this);
    return true;
}

void XRController::Reflect(TypeBuilder<XRController>& type) {
    type.EnumField("handedness", &XRController::handedness, {{"None", 0}, {"Left", 1}, {"Right", 2}})
        .SinglePerObject();
}

} // namespace bl

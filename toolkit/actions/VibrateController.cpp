/*
 * Sends haptic impulses to the controller found in OnCreate. The weak and strong operations pick
 * an amplitude from their field and pass through Vibrate, which does nothing without a controller.
 */
#include "toolkit/actions/VibrateController.h"

#include "engine/core/GameObject.h"

namespace bl {

void VibrateController::OnCreate() {
    controller_ = GetGameObject().GetComponent<XRController>();
}

void VibrateController::Vibrate(float amplitude, float duration) {
    if (XRController* controller = controller_.Get())
        controller->SendHapticImpulse(amplitude, duration);
}

void VibrateController::VibrateWeak(float duration) {
    // The field is read on each call, so a changed strength applies from the next pulse.
    Vibrate(weakVibrate, duration);
}

void VibrateController::VibrateStrong(float duration) {
    Vibrate(strongVibrate, duration);
}

void VibrateController::Reflect(TypeBuilder<VibrateController>& type) {
    // The 0 to 1 limit is declared for the two fields only; Vibrate passes its amplitude on
    // unchanged.
    type.Field("strongVibrate", &VibrateController::strongVibrate, {.limit = FieldLimit::Range(0, 1)})
        .Field("weakVibrate", &VibrateController::weakVibrate, {.limit = FieldLimit::Range(0, 1)})
        .Operation("VibrateWeak", &VibrateController::VibrateWeak)
        .Operation("VibrateStrong", &VibrateController::VibrateStrong)
        .Requires("XRController");
}

} // namespace bl

/*
 * Reads both thumbsticks each update and turns the rig by an angle proportional to the stronger
 * sideways push and the frame time. The stick actions are enabled and disabled together with the
 * component.
 */
#include "engine/xr/ContinuousTurnProvider.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/xr/XROrigin.h"

#include <cmath>

namespace bl {

void ContinuousTurnProvider::OnEnable() {
    leftStick_.Enable(GetWorld());
    rightStick_.Enable(GetWorld());
}

void ContinuousTurnProvider::OnDisable() {
    leftStick_.Disable();
    rightStick_.Disable();
}

void ContinuousTurnProvider::OnUpdate(const Clock& clock) {
    const float left = turnWithLeftHand ? leftStick_.ReadValue<Vector2>().x : 0.0f;
    const float right = turnWithRightHand ? rightStick_.ReadValue<Vector2>().x : 0.0f;
    // The pushes are not added, and a tie goes to the right. With left -0.8, right 0.5, speed 60
    // and a 0.01 s frame, the turn is -0.48 degrees.
    const float amount = std::abs(left) > std::abs(right) ? left : right;
    if (amount == 0.0f)
        return;
    // Looked up only once there is a turn to make, then kept for later frames.
    XROrigin* origin = xrOrigin.Get();
    if (!origin)
        xrOrigin = origin = XROrigin::FindFor(*this);
    if (origin)
        origin->RotateAroundCameraUsingOriginUp(amount * turnSpeed * clock.deltaTime);
}

void ContinuousTurnProvider::Reflect(TypeBuilder<ContinuousTurnProvider>& type) {
    type.Field("turnSpeed", &ContinuousTurnProvider::turnSpeed, {.limit = FieldLimit::Min(0)})
        .Field("turnWithLeftHand", &ContinuousTurnProvider::turnWithLeftHand)
        .Field("turnWithRightHand", &ContinuousTurnProvider::turnWithRightHand)
        .Field("xrOrigin", &ContinuousTurnProvider::xrOrigin);
}

} // namespace bl

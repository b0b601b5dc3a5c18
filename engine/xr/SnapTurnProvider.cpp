/*
 * Turns the rig by a fixed angle for each sideways flick of a thumbstick. Every stick has an armed
 * flag that a flick clears and a return to rest sets, so holding the stick turns only once.
 */
#include "engine/xr/SnapTurnProvider.h"

#include "engine/core/Reflection.h"
#include "engine/xr/XROrigin.h"

#include <cmath>

namespace bl {
namespace {
constexpr float FlickThreshold = 0.5f;
}

XROrigin* SnapTurnProvider::ResolveOrigin() {
    if (XROrigin* origin = xrOrigin.Get())
        return origin;
    XROrigin* found = XROrigin::FindFor(*this);
    xrOrigin = found;
    return found;
}

void SnapTurnProvider::OnCreate() {
    ResolveOrigin();
}

void SnapTurnProvider::OnEnable() {
    leftStick_.Enable(GetWorld());
    rightStick_.Enable(GetWorld());
}

void SnapTurnProvider::OnDisable() {
    leftStick_.Disable();
    rightStick_.Disable();
    // A stick still held when the component is enabled again therefore counts as a new flick.
    leftArmed_ = rightArmed_ = true;
}

// With x going 0.3, 0.6, 0.4, 0.9, only 0.6 gives a turn; the stick must read exactly zero on both
// axes before the next one.
float SnapTurnProvider::ReadFlick(const InputAction& stick, bool& armed) {
    const Vector2 value = stick.ReadValue<Vector2>();
    if (value == Vector2(0.0f)) {
        armed = true;
        return 0.0f;
    }
    if (!armed || std::abs(value.x) < FlickThreshold)
        return 0.0f;
    armed = false;
    return value.x > 0 ? turnAmount : -turnAmount;
}

void SnapTurnProvider::OnUpdate(const Clock& /*clock*/) {
    // Read both sticks every frame so each re-arms when it comes back to rest.
    const float left = ReadFlick(leftStick_, leftArmed_);
    const float right = ReadFlick(rightStick_, rightArmed_);
    // If both sticks flick in the same frame, the left one wins when enabled, and the right one's
    // flick is already used up.
    if (turnWithLeftHand && left != 0.0f)
        Turn(left);
    else if (turnWithRightHand && right != 0.0f)
        Turn(right);
}

void SnapTurnProvider::Turn(float degrees) {
    if (XROrigin* origin = ResolveOrigin())
        origin->RotateAroundCameraUsingOriginUp(degrees);
}

void SnapTurnProvider::Reflect(TypeBuilder<SnapTurnProvider>& type) {
    type.Field("turnAmount", &SnapTurnProvider::turnAmount, {.limit = FieldLimit::Min(0)})
        .Field("turnWithLeftHand", &SnapTurnProvider::turnWithLeftHand)
        .Field("turnWithRightHand", &SnapTurnProvider::turnWithRightHand)
        .Field("xrOrigin", &SnapTurnProvider::xrOrigin);
}

} // namespace bl

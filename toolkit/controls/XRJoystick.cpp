/*
 * Turns the displacement of a grabbing hand into a stick tilt and a pair of axis values. StartGrab
 * records where the hand is; each Dynamic phase then derives a tilt from the offset, poses the
 * handle and reports the values; EndGrab returns all of it to zero and reports once more. Tilts
 * travel as Euler degrees, with front-back in x and left-right in z, while the reported value
 * holds left-right in x and front-back in y.
 */
#include "toolkit/controls/XRJoystick.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractor.h"
#include "toolkit/controls/FiniteChecks.h"

namespace bl {

void XRJoystick::OnEnable() {
    XRBaseInteractable::OnEnable();
    selectEntered.Add(this, &XRJoystick::StartGrab);
    selectExited.Add(this, &XRJoystick::EndGrab);
}

void XRJoystick::OnDisable() {
    // The base ends the selections first, so EndGrab still springs the stick back.
    XRBaseInteractable::OnDisable();
    selectEntered.Remove(this, &XRJoystick::StartGrab);
    selectExited.Remove(this, &XRJoystick::EndGrab);
}

void XRJoystick::ProcessInteractable(UpdatePhase phase) {
    XRBaseInteractable::ProcessInteractable(phase);
    if (phase != UpdatePhase::Dynamic || !IsSelected())
        return;
    const XRBaseInteractor* interactor = selectInteractor_.Get();
    if (!interactor)
        return;
    rotation_ = FindJoystickRotation(interactor->GetTransform().Position());
    ApplyRotation(rotation_);
    SetValue(rotation_);
}

void XRJoystick::StartGrab(const SelectEnterEventArgs& args) {
    selectInteractor_ = args.interactorObject;
    const XRBaseInteractor* interactor = selectInteractor_.Get();
    // Taken in local space, so a joystick carried or turned together with the hand sees no
    // displacement.
    initialPosition_ = interactor ? ConvertToLocal(interactor->GetTransform().Position()) : Vector3(0.0f);
}

void XRJoystick::EndGrab(const SelectExitEventArgs&) {
    selectInteractor_.Reset();
    ResetRotation();
    rotation_ = Vector3(0.0f);
    initialPosition_ = Vector3(0.0f);
    // Reported last, once the handle is upright and the grab state is cleared, so listeners find
    // the stick at rest.
    SetValue(Vector3(0.0f));
}

Vector3 XRJoystick::ConvertToLocal(const Vector3& worldPosition) const {
    return GetTransform().InverseTransformPoint(worldPosition);
}

Vector3 XRJoystick::FindJoystickRotation(const Vector3& worldPosition) const {
    const Vector3 offset = ConvertToLocal(worldPosition) - initialPosition_;
    // A hand pose that is not a number tilts nothing (an infinite offset would also read as a
    // full tilt): keep the previous tilt until the hand is back.
    if (!controls::IsFinite(offset))
        return rotation_;
    // Each axis is limited on its own, so a diagonal pull can reach the full tilt on both at once.
    const float frontBack = GetRotationDifference(rateOfChange, offset.z);
    const float leftRight = GetRotationDifference(rateOfChange, offset.x);
    switch (leverType) {
    case JoystickType::Both:
        return {frontBack, 0.0f, leftRight};
    case JoystickType::FrontBack:
        return {frontBack, 0.0f, 0.0f};
    case JoystickType::LeftRight:
        return {0.0f, 0.0f, leftRight};
    case JoystickType::None:
        break;
    }
    return Vector3(0.0f);
}

void XRJoystick::ApplyRotation(const Vector3& rotation) {
    // The left-right tilt is reversed so that the stick leans towards the hand in both axes.
    if (Transform* stick = handle.Get())
        stick->SetLocalRotation(math::Euler(rotation.x, rotation.y, -rotation.z));
}

void XRJoystick::ResetRotation() {
    if (Transform* stick = handle.Get())
        stick->SetLocalRotation(math::Identity());
}

void XRJoystick::SetValue(const Vector3& rotation) {
    value_ = CalculateValue(rotation);
    OnXValueChange.Invoke(value_.x);
    OnYValueChange.Invoke(value_.y);
}

Vector2 XRJoystick::CalculateValue(const Vector3& rotation) const {
    // The axes swap here: the tilt about z becomes the x value and the tilt about x becomes the y
    // value.
    return {Normalize(rotation.z), Normalize(rotation.x)};
}

float XRJoystick::Normalize(float angle) const {
    // Maps the tilt limits to -1..1: 15 degrees gives t = 45 / 60 = 0.75 and a result of 0.5,
    // while 0 degrees gives t = 0.5 and a result of 0. The equality test keeps a zero range out of
    // the division.
    const float t = minRotation == maxRotation ? 0.0f
                                               : math::Clamp01((angle - static_cast<float>(minRotation)) /
                                                               static_cast<float>(maxRotation - minRotation));
    return 2.0f * t - 1.0f;
}

float XRJoystick::GetRotationDifference(float yRelative, float xRelative) const {
    // The angle of a right triangle with the rate as one side and the offset as the other. With a
    // rate of 0.1, an offset of 0.05 gives about 26.6 degrees, and 0.1 gives 45, which is cut to
    // 30. The sign of the offset carries over to the angle.
    const float degrees = std::atan2(xRelative, yRelative) * Rad2Deg;
    return std::clamp(degrees, static_cast<float>(minRotation), static_cast<float>(maxRotation));
}

void XRJoystick::Reflect(TypeBuilder<XRJoystick>& type) {
    ReflectInteractable(type);
    type.Field("rateOfChange", &XRJoystick::rateOfChange, {.tooltip = "Joystick sensitivity"})
        .EnumField("leverType", &XRJoystick::leverType,
                   {{"None", 0}, {"Both", 1}, {"FrontBack", 2}, {"LeftRight", 3}})
        .Field("handle", &XRJoystick::handle,
               {.tooltip = "The transform of the visual component of the joystick"})
        .Field("OnXValueChange", &XRJoystick::OnXValueChange)
        .Field("OnYValueChange", &XRJoystick::OnYValueChange)
        .State("Value", &XRJoystick::Value);
}

} // namespace bl

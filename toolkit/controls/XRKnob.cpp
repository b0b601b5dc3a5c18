#include "toolkit/controls/XRKnob.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractor.h"
#include "toolkit/controls/FiniteChecks.h"

#include <cmath>

namespace bl {

void XRKnob::OnEnable() {
    XRBaseInteractable::OnEnable();
    selectEntered.Add(this, &XRKnob::StartTurn);
    selectExited.Add(this, &XRKnob::EndTurn);
}

void XRKnob::OnDisable() {
    XRBaseInteractable::OnDisable();
    selectEntered.Remove(this, &XRKnob::StartTurn);
    selectExited.Remove(this, &XRKnob::EndTurn);
}

void XRKnob::OnStart() {
    const float angle = minimum + (maximum - minimum) * math::Clamp01(defaultValue);
    ApplyRotation(angle);
    // The value comes from the start angle alone, not from where the placed knob ended up.
    SetValue(angle);
}

void XRKnob::ProcessInteractable(UpdatePhase phase) {
    XRBaseInteractable::ProcessInteractable(phase);
    if (phase != UpdatePhase::Dynamic || !IsSelected())
        return;
    const XRBaseInteractor* interactor = selectInteractor_.Get();
    if (!interactor)
        return;
    const float delta = FindRotationValue();
    // A hand rotation that is not a number gives no twist: the knob keeps its angle and value
    // (and still reports it, as on every processed frame), instead of taking a NaN it would
    // never leave.
    if (std::isfinite(delta)) {
        angle_ = delta;
        SetValue(ApplyRotation(delta));
    } else {
        OnValueChange.Invoke(value_);
    }
    // The next twist is measured from the last rotation that was a number.
    if (const Quaternion now = interactor->GetTransform().Rotation(); controls::IsFinite(now))
        selectRotation_ = now;
}

void XRKnob::StartTurn(const SelectEnterEventArgs& args) {
    selectInteractor_ = args.interactorObject;
    const XRBaseInteractor* interactor = selectInteractor_.Get();
    selectRotation_ = interactor ? interactor->GetTransform().Rotation() : math::Identity();
}

void XRKnob::EndTurn(const SelectExitEventArgs&) {
    selectInteractor_.Reset();
    selectRotation_ = math::Identity();
}

float XRKnob::FindRotationValue() const {
    const XRBaseInteractor* interactor = selectInteractor_.Get();
    const Transform* visual = knobTransform.Get();
    if (!interactor || !visual)
        return 0.0f;
    const Quaternion change = interactor->GetTransform().Rotation() * glm::inverse(selectRotation_);
    const Vector3 from = visual->Forward();
    const Vector3 to = change * from;
    // The whole angle between the two counts; the knob's up axis only decides the sign.
    return math::SignedAngle(from, to, GetTransform().Up());
}

float XRKnob::ApplyRotation(float angle) {
    Transform* visual = knobTransform.Get();
    if (!visual)
        return ClampAngle(math::Repeat360(angle));
    const Quaternion turned = math::AngleAxis(angle, math::Up()) * visual->LocalRotation();
    const Vector3 euler = math::EulerAngles(turned);
    const float yaw = ClampAngle(euler.y);
    visual->SetLocalEulerAngles({euler.x, yaw, euler.z});
    return yaw;
}

float XRKnob::ClampAngle(float angle) const {
    if (angle > 180.0f)
        angle -= 360.0f;
    if (angle < minimum)
        return minimum;
    if (angle > maximum)
        return maximum;
    return angle;
}

void XRKnob::SetValue(float rotation) {
    value_ = minimum == maximum ? 0.0f : math::Clamp01((rotation - minimum) / (maximum - minimum));
    OnValueChange.Invoke(value_);
}

void XRKnob::Reflect(TypeBuilder<XRKnob>& type) {
    ReflectInteractable(type);
    type.Field("knobTransform", &XRKnob::knobTransform,
               {.tooltip = "The transform of the visual component of the knob"})
        .Field("minimum", &XRKnob::minimum,
               {.tooltip = "The minimum range the knob can rotate", .limit = FieldLimit::Range(-180, 0)})
        .Field("maximum", &XRKnob::maximum,
               {.tooltip = "The maximum range the knob can rotate", .limit = FieldLimit::Range(0, 180)})
        .Field("defaultValue", &XRKnob::defaultValue,
               {.tooltip = "The initial value of the knob", .limit = FieldLimit::Range(0, 1)})
        .Field("OnValueChange", &XRKnob::OnValueChange)
        .State("Value", &XRKnob::Value);
}

} // namespace bl

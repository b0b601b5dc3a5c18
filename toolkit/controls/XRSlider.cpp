#include "toolkit/controls/XRSlider.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractor.h"
#include "toolkit/controls/FiniteChecks.h"

#include <cmath>

namespace bl {

void XRSlider::OnEnable() {
    XRBaseInteractable::OnEnable();
    selectEntered.Add(this, &XRSlider::StartGrab);
    selectExited.Add(this, &XRSlider::EndGrab);
}

void XRSlider::OnDisable() {
    // The base ends the selections first, so EndGrab still hears of them.
    XRBaseInteractable::OnDisable();
    selectEntered.Remove(this, &XRSlider::StartGrab);
    selectExited.Remove(this, &XRSlider::EndGrab);
}

void XRSlider::OnStart() {
    value_ = defaultValue;
    ApplyValue(defaultValue);
}

void XRSlider::ProcessInteractable(UpdatePhase phase) {
    XRBaseInteractable::ProcessInteractable(phase);
    if (phase != UpdatePhase::Dynamic || !IsSelected())
        return;
    // Still selected by an interactor it no longer follows: wait for a new grab.
    if (!selectInteractor_)
        return;
    value_ = FindPullValue();
    ApplyValue(value_);
}

void XRSlider::StartGrab(const SelectEnterEventArgs& args) {
    selectInteractor_ = args.interactorObject;
    XRBaseInteractor* interactor = selectInteractor_.Get();
    selectPosition_ = interactor ? interactor->GetTransform().Position() : Vector3(0.0f);
    startingValue_ = value_;
}

void XRSlider::EndGrab(const SelectExitEventArgs&) {
    selectInteractor_.Reset();
    selectPosition_ = Vector3(0.0f);
    startingValue_ = 0.0f;
}

float XRSlider::FindPullValue() const {
    const XRBaseInteractor* interactor = selectInteractor_.Get();
    const Transform* startPoint = start.Get();
    const Transform* endPoint = end.Get();
    if (!interactor || !startPoint || !endPoint)
        return math::Clamp01(startingValue_);
    const Vector3 track = endPoint->Position() - startPoint->Position();
    const float length = glm::length(track);
    const Vector3 direction = math::Normalize(track);
    // A track at or below the normalisation cut-off has a zero direction: the hand adds nothing
    // (and the division below never sees a zero length).
    if (direction == Vector3(0.0f))
        return math::Clamp01(startingValue_);
    const float pull = glm::dot(interactor->GetTransform().Position() - selectPosition_, direction) / length;
    // A hand pose that is not a number moves nothing (an infinite pull would also clamp to an
    // end of the track): keep the value until the hand is back.
    if (!std::isfinite(pull))
        return value_;
    return math::Clamp01(startingValue_ + pull);
}

void XRSlider::ApplyValue(float value) {
    SetHandlePosition(value);
    OnValueChange.Invoke(value_);
}

void XRSlider::SetHandlePosition(float blend) {
    Transform* handleTransform = handle.Get();
    const Transform* startPoint = start.Get();
    const Transform* endPoint = end.Get();
    if (!handleTransform || !startPoint || !endPoint)
        return;
    const Vector3 from = startPoint->Position();
    const Vector3 to = endPoint->Position();
    handleTransform->SetPosition(from + math::Clamp01(blend) * (to - from));
}

void XRSlider::Reflect(TypeBuilder<XRSlider>& type) {
    ReflectInteractable(type);
    type.Field("handle", &XRSlider::handle, {.tooltip = "The object that's grabbed and manipulated"})
        .Field("start", &XRSlider::start, {.tooltip = "The start point of the track"})
        .Field("end", &XRSlider::end, {.tooltip = "The end point of the track"})
        .Field("defaultValue", &XRSlider::defaultValue,
               {.tooltip = "The initial value of the slider", .limit = FieldLimit::Range(0, 1)})
        .Field("OnValueChange", &XRSlider::OnValueChange)
        .State("Value", &XRSlider::Value);
}

} // namespace bl

#include "toolkit/controls/XRLever.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractor.h"
#include "toolkit/controls/FiniteChecks.h"

namespace bl {

void XRLever::OnEnable() {
    XRBaseInteractable::OnEnable();
    selectEntered.Add(this, &XRLever::StartGrab);
    // EndGrab before ApplyValue: the release reads the exit event's interactor, not the followed one.
    selectExited.Add(this, &XRLever::EndGrab);
    selectExited.Add(this, &XRLever::ApplyValue);
}

void XRLever::OnDisable() {
    XRBaseInteractable::OnDisable();
    selectEntered.Remove(this, &XRLever::StartGrab);
    selectExited.Remove(this, &XRLever::EndGrab);
    selectExited.Remove(this, &XRLever::ApplyValue);
}

void XRLever::OnStart() {
    FindSnapDirection(defaultValue);
    SetValue(defaultValue);
}

void XRLever::ProcessInteractable(UpdatePhase phase) {
    XRBaseInteractable::ProcessInteractable(phase);
    if (phase != UpdatePhase::Dynamic || !IsSelected() || !selectInteractor_)
        return;
    Transform* arm = handle.Get();
    if (!arm)
        return;
    const Vector3 look = GetLookDirection();
    // An aim the engine normalises to nothing (the hand level with the handle and not above it,
    // or within the normalisation cut-off of that) would turn the handle to the identity rather
    // than towards the hand; so would a hand pose that is not a number. Keep the last aim.
    if (!controls::IsFinite(look) || math::Normalize(look) == Vector3(0.0f))
        return;
    arm->SetForward(GetTransform().TransformDirection(look));
}

void XRLever::StartGrab(const SelectEnterEventArgs& args) {
    selectInteractor_ = args.interactorObject;
}

void XRLever::EndGrab(const SelectExitEventArgs&) {
    selectInteractor_.Reset();
}

void XRLever::ApplyValue(const SelectExitEventArgs& args) {
    const XRBaseInteractor* interactor = args.interactorObject.Get();
    // An interactor destroyed before the exit reached us, or one whose pose is not a number,
    // leaves no position: keep the value.
    const Vector3 position = interactor ? interactor->GetTransform().Position() : Vector3(0.0f);
    const bool known = interactor && controls::IsFinite(GetTransform().InverseTransformPoint(position));
    const bool isOn = known ? InOnPosition(position) : value_;
    FindSnapDirection(isOn);
    SetValue(isOn);
}

Vector3 XRLever::GetLookDirection() const {
    const XRBaseInteractor* interactor = selectInteractor_.Get();
    const Transform* arm = handle.Get();
    if (!interactor || !arm)
        return Vector3(0.0f);
    const Vector3 offset = interactor->GetTransform().Position() - arm->Position();
    const Vector3 local = GetTransform().InverseTransformDirection(offset);
    return {0.0f, std::clamp(local.y, 0.0f, 1.0f), local.z};
}

bool XRLever::InOnPosition(const Vector3& interactorPosition) const {
    return GetTransform().InverseTransformPoint(interactorPosition).z > 0.0f;
}

void XRLever::FindSnapDirection(bool isOn) {
    if (Transform* arm = handle.Get())
        arm->SetForward(isOn ? GetTransform().Forward() : -GetTransform().Forward());
}

void XRLever::SetValue(bool isOn) {
    value_ = isOn;
    if (isOn)
        OnLeverActivate.Invoke();
    else
        OnLeverDeactivate.Invoke();
}

void XRLever::Reflect(TypeBuilder<XRLever>& type) {
    ReflectInteractable(type);
    type.Field("handle", &XRLever::handle, {.tooltip = "The object that's grabbed and manipulated"})
        .Field("defaultValue", &XRLever::defaultValue, {.tooltip = "The initial value of the lever"})
        .Field("OnLeverActivate", &XRLever::OnLeverActivate)
        .Field("OnLeverDeactivate", &XRLever::OnLeverDeactivate)
        .State("Value", &XRLever::Value);
}

} // namespace bl

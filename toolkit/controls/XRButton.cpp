#include "toolkit/controls/XRButton.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractor.h"

#include <cmath>

namespace bl {

void XRButton::OnEnable() {
    XRBaseInteractable::OnEnable();
    hoverEntered.Add(this, &XRButton::StartPress);
    hoverExited.Add(this, &XRButton::EndPress);
}

void XRButton::OnDisable() {
    // The base ends the hovers first, so EndPress still returns the cap to rest.
    XRBaseInteractable::OnDisable();
    hoverEntered.Remove(this, &XRButton::StartPress);
    hoverExited.Remove(this, &XRButton::EndPress);
}

void XRButton::OnStart() {
    SetMinMax();
}

bool XRButton::IsSelectableBy(XRBaseInteractor&) {
    return false;
}

void XRButton::ProcessInteractable(UpdatePhase phase) {
    // The base processing does nothing for a button and is left out on purpose. Starts head the
    // frame, so the rest height is known before any hand can touch the cap.
    if (phase != UpdatePhase::Dynamic || !IsHovered() || !hoverInteractor_)
        return;
    ApplyHeight(FindButtonHeight());
}

void XRButton::SetMinMax() {
    const Transform* cap = buttonTransform.Get();
    yMax_ = cap ? cap->LocalPosition().y : 0.0f;
    yMin_ = yMax_ - pressDistance;
}

void XRButton::StartPress(const HoverEnterEventArgs& args) {
    hoverInteractor_ = args.interactorObject;
    const XRBaseInteractor* interactor = hoverInteractor_.Get();
    hoverHeight_ = interactor ? GetLocalYPosition(interactor->GetTransform().Position()) : 0.0f;
    const Transform* cap = buttonTransform.Get();
    startHeight_ = cap ? cap->LocalPosition().y : 0.0f;
}

void XRButton::EndPress(const HoverExitEventArgs&) {
    hoverInteractor_.Reset();
    hoverHeight_ = 0.0f;
    startHeight_ = 0.0f;
    if (HasStarted())
        ApplyHeight(yMax_);
}

float XRButton::FindButtonHeight() const {
    const XRBaseInteractor* interactor = hoverInteractor_.Get();
    if (!interactor)
        return startHeight_;
    return startHeight_ - (hoverHeight_ - GetLocalYPosition(interactor->GetTransform().Position()));
}

float XRButton::GetLocalYPosition(const Vector3& worldPosition) const {
    return GetTransform().InverseTransformPoint(worldPosition).y;
}

void XRButton::SetButtonPosition(float height) {
    Transform* cap = buttonTransform.Get();
    // A hand height that is not a number leaves the cap where it is: NaN would pass the clamp
    // below and stay in the cap, and an infinite one would press it.
    if (!cap || !std::isfinite(height))
        return;
    Vector3 position = cap->LocalPosition();
    if (height < yMin_)
        position.y = yMin_;
    else if (height > yMax_)
        position.y = yMax_;
    else
        position.y = height;
    cap->SetLocalPosition(position);
}

bool XRButton::InPosition() const {
    const Transform* cap = buttonTransform.Get();
    return cap && cap->LocalPosition().y < yMin_ + 0.5f * pressDistance;
}

void XRButton::CheckPress() {
    const bool pressed = InPosition();
    if (pressed == previousPress_)
        return;
    previousPress_ = pressed;
    if (pressed)
        OnPress.Invoke();
    else
        OnRelease.Invoke();
}

void XRButton::ApplyHeight(float height) {
    SetButtonPosition(height);
    CheckPress();
}

void XRButton::Reflect(TypeBuilder<XRButton>& type) {
    ReflectInteractable(type);
    type.Field("buttonTransform", &XRButton::buttonTransform,
               {.tooltip = "The transform of the visual component of the button"})
        .Field("pressDistance", &XRButton::pressDistance,
               {.tooltip = "The distance the button can be pressed"})
        .Field("OnPress", &XRButton::OnPress)
        .Field("OnRelease", &XRButton::OnRelease)
        .State("IsPressed", &XRButton::IsPressed);
}

} // namespace bl

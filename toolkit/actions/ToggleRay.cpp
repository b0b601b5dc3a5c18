/*
 * Keeps a hand's ray and direct interactors in opposite enabled states. SwitchInteractors is the
 * one place that changes them, together with isSwitched_, and ActivateRay first asks
 * TouchingObject whether the hand is free.
 */
#include "toolkit/actions/ToggleRay.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

void ToggleRay::OnCreate() {
    rayInteractor_ = GetGameObject().GetComponent<XRRayInteractor>();
    // Forces a known starting state, whatever enabled flags the two interactors were given.
    SwitchInteractors(false);
}

void ToggleRay::ActivateRay() {
    if (!TouchingObject() || forceToggle)
        SwitchInteractors(true);
}

void ToggleRay::DeactivateRay() {
    if (isSwitched_)
        SwitchInteractors(false);
}

// Each interactor is optional: the flag changes even if one or both are absent.
void ToggleRay::SwitchInteractors(bool value) {
    isSwitched_ = value;
    if (XRRayInteractor* ray = rayInteractor_.Get())
        ray->SetEnabled(value);
    if (XRDirectInteractor* direct = directInteractor.Get())
        direct->SetEnabled(!value);
}

// Without a direct interactor nothing counts as touched, so the ray may be activated.
bool ToggleRay::TouchingObject() const {
    const XRDirectInteractor* direct = directInteractor.Get();
    if (!direct)
        return false;
    for (const Ref<XRBaseInteractable>& target : direct->ValidTargets())
        if (target)
            return true;
    return false;
}

void ToggleRay::Reflect(TypeBuilder<ToggleRay>& type) {
    type.Field("forceToggle", &ToggleRay::forceToggle, {.tooltip = "Switch even if an object is selected"})
        .Field("directInteractor", &ToggleRay::directInteractor,
               {.tooltip = "The direct interactor that's switched to"})
        .State("isSwitched", &ToggleRay::IsSwitched)
        .Operation("ActivateRay", &ToggleRay::ActivateRay)
        .Operation("DeactivateRay", &ToggleRay::DeactivateRay)
        .Requires("XRRayInteractor");
}

} // namespace bl

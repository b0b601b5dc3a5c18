/*
 * Forces a selection through the interaction manager instead of waiting for the player's input.
 * Selecting changes the hand's trigger mode and deselecting puts back the mode read on creation,
 * so the two operations are meant to be called as a pair.
 */
#include "toolkit/actions/ManuallySelectObject.h"

#include "engine/core/GameObject.h"

namespace bl {

void ManuallySelectObject::OnCreate() {
    XRBaseInputInteractor* interactor = GetGameObject().GetComponent<XRBaseInputInteractor>();
    interactor_ = interactor;
    if (!interactor)
        return;
    interactionManager_ = interactor->interactionManager.Get();
    // Read once, so a mode set on the hand later is overwritten by this one on deselecting.
    originalTriggerType_ = interactor->selectActionTrigger;
}

XRInteractionManager* ManuallySelectObject::Manager() const {
    // The remembered manager goes first; the hand is asked only when there is none, and the result
    // may still be nullptr.
    if (XRInteractionManager* manager = interactionManager_.Get())
        return manager;
    // The hand finds its manager when it is enabled, which may be after this was created.
    const XRBaseInputInteractor* interactor = interactor_.Get();
    return interactor ? interactor->RegisteredManager() : nullptr;
}

void ManuallySelectObject::ManuallySelect() {
    XRBaseInteractable* target = interactable.Get();
    XRBaseInputInteractor* interactor = interactor_.Get();
    if (!target || !interactor)
        return;
    // The object is activated and the mode switched before the manager is asked, so the selection
    // begins with both in place. Without a manager these two changes still happen.
    target->GetGameObject().SetActive(true);
    interactor->selectActionTrigger = InputTriggerType::StateChange;
    if (XRInteractionManager* manager = Manager())
        manager->SelectEnter(*interactor, *target);
}

void ManuallySelectObject::ManuallyDeselect() {
    XRBaseInteractable* target = interactable.Get();
    XRBaseInputInteractor* interactor = interactor_.Get();
    if (!target || !interactor)
        return;
    // The selection ends while the object is still active and the hand still in its switched mode;
    // only then are both put back. This acts on whatever the field refers to now, so changing it
    // between the two calls leaves the earlier object selected.
    if (XRInteractionManager* manager = Manager())
        manager->SelectExit(*interactor, *target);
    interactor->selectActionTrigger = originalTriggerType_;
    target->GetGameObject().SetActive(false);
}

void ManuallySelectObject::Reflect(TypeBuilder<ManuallySelectObject>& type) {
    type.Field("interactable", &ManuallySelectObject::interactable,
               {.tooltip = "What object are we selecting?"})
        .Operation("ManuallySelect", &ManuallySelectObject::ManuallySelect)
        .Operation("ManuallyDeselect", &ManuallySelectObject::ManuallyDeselect)
        .Requires("XRBaseInputInteractor");
}

} // namespace bl

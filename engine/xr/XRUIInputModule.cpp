/*
 * Lets hands work UI buttons by touch or by ray, with one pointer record per interactor that
 * remembers what it hovers and pressed. OnUpdate copies the registered hands, updates a pointer
 * for each active one, then releases and drops the pointers not seen this frame. UpdatePointer
 * picks a target button, settles the hover, and compares the input with that of the last frame to
 * find presses and releases. Release also runs on disable, so buttons are not left hovered or
 * pressed.
 */
#include "engine/xr/XRUIInputModule.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiRaycaster.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/XRRayInteractor.h"

#include <algorithm>

namespace bl {

// Gives nullptr for a hand without a pointer as well as for one over no button.
Button* XRUIInputModule::HoveredBy(const XRBaseInputInteractor& interactor) const {
    for (const Pointer& pointer : pointers_)
        if (pointer.interactor.Get() == &interactor)
            return pointer.hovered.Get();
    return nullptr;
}

void XRUIInputModule::OnDisable() {
    for (Pointer& pointer : pointers_)
        Release(pointer);
    pointers_.clear();
}

void XRUIInputModule::OnUpdate(const Clock& /*clock*/) {
    // A copy: a pointer's events may enable or disable hands, which changes the registry.
    interactors_.clear();
    for (const Ref<XRBaseInputInteractor>& entry : XRBaseInputInteractor::All(GetWorld()))
        if (XRBaseInputInteractor* interactor = entry.Get())
            interactors_.push_back(interactor);
    // Marks start cleared; a pointer still unmarked after the loop belongs to a hand that is gone
    // or inactive.
    for (Pointer& pointer : pointers_)
        pointer.seen = false;
    for (XRBaseInputInteractor* interactor : interactors_) {
        if (!interactor->IsActiveAndEnabled())
            continue;
        Pointer& pointer = PointerFor(*interactor);
        pointer.seen = true;
        UpdatePointer(pointer, *interactor);
    }
    // Hands that went away (disabled, destroyed) leave what they were over.
    for (Pointer& pointer : pointers_)
        if (!pointer.seen)
            Release(pointer);
    std::erase_if(pointers_, [](const Pointer& pointer) { return !pointer.seen; });
}

XRUIInputModule::Pointer& XRUIInputModule::PointerFor(XRBaseInputInteractor& interactor) {
    for (Pointer& pointer : pointers_)
        if (pointer.interactor.Get() == &interactor)
            return pointer;
    Pointer& added = pointers_.emplace_back();
    added.interactor = &interactor;
    // A hand that arrives with its trigger held has not pressed anything yet.
    added.wasDown = interactor.IsActivateInputPressed() || interactor.IsSelectInputPressed();
    return added;
}

void XRUIInputModule::UpdatePointer(Pointer& pointer, XRBaseInputInteractor& interactor) {
    const Transform& transform = interactor.GetTransform();
    // A hand that holds something gets no target, so it also leaves the button it was over.
    const bool holding = interactor.FirstInteractableSelected() != nullptr;
    auto* nearFar = dynamic_cast<NearFarInteractor*>(&interactor);
    auto* ray = dynamic_cast<XRRayInteractor*>(&interactor);

    UiHit hit;
    bool touching = false;
    Button* target = nullptr;
    // Touch goes before the ray: a near-far hand that touches UI does not cast at it in the same
    // frame.
    if (!holding && enableTouch && nearFar &&
        UiRaycaster::Touch(GetWorld(), transform.Position(), nearFar->touchRadius, hit)) {
        target = hit.button.Get();
        touching = true;
    } else if (!holding && enableRays && (ray || (nearFar && nearFar->enableFarCasting))) {
        const float length = ray ? ray->maxRaycastDistance : nearFar->maxRaycastDistance;
        if (UiRaycaster::Raycast(GetWorld(), transform.Position(), transform.Forward(), length, hit)) {
            // Whatever the hand's own ray hit in front of the canvas hides it.
            XRRayHit blocking;
            const bool blocked =
                ray ? ray->TryGetCurrentRaycastHit(blocking) : nearFar->TryGetCurrentRaycastHit(blocking);
            // With the canvas at 2 m, a hit at 1.5 m hides the button and one at 3 m does not. At
            // equal distance the button wins.
            if (!blocked || blocking.distance >= hit.distance)
                target = hit.button.Get();
        }
    }

    // Hover is settled before the press, so a button is entered before it is pushed down.
    SetHovered(pointer, target);
    const bool down = touching || interactor.IsActivateInputPressed() || interactor.IsSelectInputPressed();
    // Needs the change from up to down while over a button. Pressing in empty space and sliding
    // onto one does nothing. A touch clicks at once, a ray waits for the release.
    if (down && !pointer.wasDown && target) {
        pointer.pressed = target;
        target->OnPointerDown();
        if (touching)
            target->Click();
    } else if (!down && pointer.wasDown) {
        // The release goes to the button where the press began. Pressed on A and let go over B, A
        // gets its pointer up but no click.
        Button* pressed = pointer.pressed.Get();
        pointer.pressed.Reset();
        if (pressed) {
            // `pointer.touching` still holds last frame's value here, so a touch that already
            // clicked does not click again when the finger leaves. It must not be updated before
            // this test.
            pressed->OnPointerUp();
            if (!pointer.touching && pressed == target)
                pressed->Click();
        }
    }
    pointer.wasDown = down;
    pointer.touching = touching;
}

void XRUIInputModule::SetHovered(Pointer& pointer, Button* button) {
    Button* current = pointer.hovered.Get();
    // A button hidden under the pointer forgot its hovers; if it comes back it is entered afresh.
    if (current && !current->IsActiveAndEnabled()) {
        pointer.hovered.Reset();
        current = nullptr;
    }
    if (current == button)
        return;
    // The old button is left before the new one is entered, and the record already names the new
    // one when its event runs.
    if (current)
        current->OnPointerExit();
    pointer.hovered = button;
    if (button)
        button->OnPointerEnter();
}

// Ends hover and press without a click, since a hand that vanishes has not let go over the button.
void XRUIInputModule::Release(Pointer& pointer) {
    SetHovered(pointer, nullptr);
    if (Button* pressed = pointer.pressed.Get())
        pressed->OnPointerUp();
    pointer.pressed.Reset();
    pointer.wasDown = false;
    pointer.touching = false;
}

void XRUIInputModule::Reflect(TypeBuilder<XRUIInputModule>& type) {
    type.Field("enableRays", &XRUIInputModule::enableRays)
        .Field("enableTouch", &XRUIInputModule::enableTouch)
        .SinglePerObject();
}

} // namespace bl

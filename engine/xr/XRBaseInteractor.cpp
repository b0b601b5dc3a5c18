/*
 * Keeps an interactor registered with one interaction manager from enable to disable, and answers
 * queries about what it hovers and selects. The hover and selection lists are only read here; the
 * manager, a friend of the class, has access to them and calls the notification handlers, which
 * pass the event on to the public hooks. The targeting and filtering virtuals are neutral defaults
 * for subclasses to override.
 */
#include "engine/xr/XRBaseInteractor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRInteractionManager.h"

#include <algorithm>

namespace bl {

XRBaseInteractor::~XRBaseInteractor() = default;

Transform& XRBaseInteractor::GetAttachTransform() const {
    Transform* attach = attachTransform.Get();
    return attach ? *attach : GetTransform();
}

namespace {
// A destroyed interactable leaves an entry that reads as none, so a list that is not empty may
// still hold nothing alive.
bool AnyAlive(const std::vector<Ref<XRBaseInteractable>>& list) {
    return std::any_of(list.begin(), list.end(),
                       [](const Ref<XRBaseInteractable>& entry) { return bool(entry); });
}
bool Holds(const std::vector<Ref<XRBaseInteractable>>& list, const XRBaseInteractable& interactable) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Ref<XRBaseInteractable>& entry) { return entry == &interactable; });
}
} // namespace

bool XRBaseInteractor::HasHover() const {
    return AnyAlive(interactablesHovered_);
}
bool XRBaseInteractor::HasSelection() const {
    return AnyAlive(interactablesSelected_);
}

// Walks from the oldest entry and skips dead ones: with a destroyed A followed by living B and C,
// the result is B.
XRBaseInteractable* XRBaseInteractor::FirstInteractableSelected() const {
    for (const Ref<XRBaseInteractable>& entry : interactablesSelected_)
        if (XRBaseInteractable* interactable = entry.Get())
            return interactable;
    return nullptr;
}

bool XRBaseInteractor::IsHovering(const XRBaseInteractable& interactable) const {
    return Holds(interactablesHovered_, interactable);
}

bool XRBaseInteractor::IsSelecting(const XRBaseInteractable& interactable) const {
    return Holds(interactablesSelected_, interactable);
}

void XRBaseInteractor::GetValidTargets(std::vector<XRBaseInteractable*>&) {}
bool XRBaseInteractor::CanHover(XRBaseInteractable&) {
    return true;
}
bool XRBaseInteractor::CanSelect(XRBaseInteractable&) {
    return true;
}
void XRBaseInteractor::PreprocessInteractor(UpdatePhase) {}
void XRBaseInteractor::ProcessInteractor(UpdatePhase) {}

void XRBaseInteractor::OnEnable() {
    // Room for 16 targets up front; clear() in OnDisable keeps that capacity for the next enable.
    validTargets_.reserve(16);
    RegisterWithManager();
}

void XRBaseInteractor::RegisterWithManager() {
    XRInteractionManager* manager = interactionManager.Get();
    if (!manager) {
        manager = &XRInteractionManager::FindOrCreate(*this);
        // Written back to the public field, so a later enable reuses this manager as long as it
        // exists.
        interactionManager = manager;
    }
    // Remembered apart from the public field, which may be reassigned while enabled; OnDisable
    // must unregister from the manager that was really joined.
    registeredManager_ = manager;
    manager->RegisterInteractor(*this);
}

void XRBaseInteractor::OnDisable() {
    // Reads as none when the manager was destroyed first, and then there is nothing to leave.
    if (XRInteractionManager* manager = registeredManager_.Get())
        manager->UnregisterInteractor(*this);
    registeredManager_.Reset();
    validTargets_.clear();
}

void XRBaseInteractor::OnHoverEntered(const HoverEnterEventArgs& args) {
    hoverEntered.Invoke(args);
}
void XRBaseInteractor::OnHoverExited(const HoverExitEventArgs& args) {
    hoverExited.Invoke(args);
}
void XRBaseInteractor::OnSelectEntered(const SelectEnterEventArgs& args) {
    selectEntered.Invoke(args);
}
void XRBaseInteractor::OnSelectExited(const SelectExitEventArgs& args) {
    selectExited.Invoke(args);
}

// Derived types declare these same fields through the template, so a new base field belongs there.
void XRBaseInteractor::Reflect(TypeBuilder<XRBaseInteractor>& type) {
    ReflectInteractor(type);
}

} // namespace bl

/*
 * Keeps an object's colliders and its registration with an interaction manager, and answers who
 * hovers or selects it. OnEnable makes sure the colliders are collected before it registers, and
 * OnDisable unregisters from the manager remembered in registeredManager_. The queries pass over
 * list entries whose interactor no longer exists, and the notification handlers raise the matching
 * event hooks.
 */
#include "engine/xr/XRBaseInteractable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRInteractionManager.h"

#include <algorithm>
#include <limits>

namespace bl {

XRBaseInteractable::~XRBaseInteractable() = default;

namespace {
// Testing for an empty list would not do, because the entry of a destroyed interactor stays in the
// list for a while and reads as none.
bool AnyAlive(const std::vector<Ref<XRBaseInteractor>>& list) {
    return std::any_of(list.begin(), list.end(),
                       [](const Ref<XRBaseInteractor>& entry) { return bool(entry); });
}
bool Holds(const std::vector<Ref<XRBaseInteractor>>& list, const XRBaseInteractor& interactor) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Ref<XRBaseInteractor>& entry) { return entry == &interactor; });
}
} // namespace

bool XRBaseInteractable::IsHovered() const {
    return AnyAlive(interactorsHovering_);
}
bool XRBaseInteractable::IsSelected() const {
    return AnyAlive(interactorsSelecting_);
}

// Takes the first entry that still exists, so once the oldest interactor is destroyed the next
// oldest is returned.
XRBaseInteractor* XRBaseInteractable::FirstInteractorSelecting() const {
    for (const Ref<XRBaseInteractor>& entry : interactorsSelecting_)
        if (XRBaseInteractor* interactor = entry.Get())
            return interactor;
    return nullptr;
}

bool XRBaseInteractable::IsHoveredBy(const XRBaseInteractor& interactor) const {
    return Holds(interactorsHovering_, interactor);
}

bool XRBaseInteractable::IsSelectedBy(const XRBaseInteractor& interactor) const {
    return Holds(interactorsSelecting_, interactor);
}

bool XRBaseInteractable::IsHoverableBy(XRBaseInteractor&) {
    return true;
}
bool XRBaseInteractable::IsSelectableBy(XRBaseInteractor&) {
    return true;
}
void XRBaseInteractable::ProcessInteractable(UpdatePhase) {}

float XRBaseInteractable::DistanceSquaredTo(const Vector3& worldPoint) const {
    float best = std::numeric_limits<float>::max();
    for (const Ref<Collider>& ref : colliders) {
        Collider* collider = ref.Get();
        if (!collider || !collider->IsActiveAndEnabled())
            continue;
        Vector3 offset = collider->ClosestPoint(worldPoint) - worldPoint;
        // Squared distances rank the same as plain ones without a square root: a closest point
        // offset by (0.3, 0.4, 0) gives 0.25 for a distance of 0.5.
        best = std::min(best, glm::dot(offset, offset));
    }
    // An untouched best means no collider took part. That covers an empty list and also one whose
    // colliders are all destroyed or disabled, so the object can still be ranked by its position.
    if (best == std::numeric_limits<float>::max()) {
        Vector3 offset = GetTransform().Position() - worldPoint;
        best = glm::dot(offset, offset);
    }
    return best;
}

void XRBaseInteractable::OnCreate() {
    CollectColliders();
}

void XRBaseInteractable::CollectColliders() {
    // A list that was set beforehand or filled by an earlier call is kept as it is. Without this
    // check the second call, from OnEnable, would add every collider again.
    if (!colliders.empty())
        return;
    std::vector<Collider*> found;
    GetGameObject().GetComponentsInChildren(found, true);
    colliders.reserve(found.size());
    for (Collider* collider : found)
        colliders.emplace_back(collider);
}

void XRBaseInteractable::OnEnable() {
    // Code that adds the colliders after the interactable still gets them.
    CollectColliders();
    RegisterWithManager();
}

void XRBaseInteractable::RegisterWithManager() {
    XRInteractionManager* manager = interactionManager.Get();
    if (!manager) {
        manager = &XRInteractionManager::FindOrCreate(*this);
        // Stored in the public field, so the next enable reuses this manager without a search as
        // long as it exists.
        interactionManager = manager;
    }
    // Remembered apart from interactionManager, which can be reassigned while this is enabled.
    // OnDisable has to unregister from the manager that was really used.
    registeredManager_ = manager;
    manager->RegisterInteractable(*this);
}

void XRBaseInteractable::OnDisable() {
    if (XRInteractionManager* manager = registeredManager_.Get())
        manager->UnregisterInteractable(*this);
    registeredManager_.Reset();
}

void XRBaseInteractable::OnHoverEntered(const HoverEnterEventArgs& args) {
    hoverEntered.Invoke(args);
}
void XRBaseInteractable::OnHoverExited(const HoverExitEventArgs& args) {
    hoverExited.Invoke(args);
}
void XRBaseInteractable::OnFirstSelectEntered(const SelectEnterEventArgs& args) {
    firstSelectEntered.Invoke(args);
}
void XRBaseInteractable::OnSelectEntered(const SelectEnterEventArgs& args) {
    selectEntered.Invoke(args);
}
void XRBaseInteractable::OnSelectExited(const SelectExitEventArgs& args) {
    selectExited.Invoke(args);
}
void XRBaseInteractable::OnLastSelectExited(const SelectExitEventArgs& args) {
    lastSelectExited.Invoke(args);
}
void XRBaseInteractable::OnActivated(const ActivateEventArgs& args) {
    activated.Invoke(args);
}
void XRBaseInteractable::OnDeactivated(const DeactivateEventArgs& args) {
    deactivated.Invoke(args);
}

// The field list sits in a template so that a derived type can declare the same members as its
// own; here it is applied to the base itself.
void XRBaseInteractable::Reflect(TypeBuilder<XRBaseInteractable>& type) {
    ReflectInteractable(type);
}

} // namespace bl

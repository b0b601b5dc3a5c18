#include "engine/xr/XRInteractionManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRInteractionSystem.h"

#include <algorithm>

namespace bl {
namespace {

template <class T> bool Contains(const std::vector<T*>& list, const T* entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

template <class T> bool Erase(std::vector<T*>& list, const T* entry) {
    auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

bool Usable(const Component& component) {
    return !component.IsDestroyed() && component.IsActiveAndEnabled();
}

} // namespace

XRInteractionManager::XRInteractionManager() {
    interactors_.reserve(16);
    interactables_.reserve(256);
    colliderOwners_.reserve(512);
    unannouncedSelects_.reserve(8);
}

XRInteractionManager::~XRInteractionManager() = default;

XRInteractionManager& XRInteractionManager::FindOrCreate(const Component& near) {
    World& world = World::Current();
    if (auto* found = world.FindFirstOfType<XRInteractionManager>())
        return *found;
    // During a scene's activation a manager further down the file is not active yet: take it
    // rather than making a second one.
    std::vector<XRInteractionManager*> all;
    world.FindAllOfType(all, true);
    for (XRInteractionManager* manager : all)
        if (manager->Enabled() && manager->GetGameObject().ActiveSelf())
            return *manager;
    GameObject& object = world.CreateObject("XR Interaction Manager", near.GetGameObject().GetScene());
    return object.AddComponent<XRInteractionManager>();
}

std::uint64_t XRInteractionManager::KeyOf(const Object& object) {
    return (static_cast<std::uint64_t>(object.Id().index) << 32) | object.Id().generation;
}

// ---- registration ----

void XRInteractionManager::RegisterInteractor(XRBaseInteractor& interactor) {
    if (!Contains(interactors_, &interactor))
        interactors_.push_back(&interactor);
}

void XRInteractionManager::UnregisterInteractor(XRBaseInteractor& interactor) {
    if (!Contains(interactors_, &interactor))
        return;
    CancelAll(interactor);
    interactor.validTargets_.clear();
    auto it = std::find(interactors_.begin(), interactors_.end(), &interactor);
    if (iterating_ > 0) {
        *it = nullptr;
        holes_ = true;
    } else {
        interactors_.erase(it);
    }
}

void XRInteractionManager::RegisterInteractable(XRBaseInteractable& interactable) {
    if (Contains(interactables_, &interactable))
        return;
    interactables_.push_back(&interactable);
    interactable.colliderKeys_.clear();
    for (const Ref<Collider>& ref : interactable.colliders) {
        Collider* collider = ref.Get();
        if (!collider)
            continue;
        std::uint64_t key = KeyOf(*collider);
        auto [it, inserted] = colliderOwners_.emplace(key, &interactable);
        if (!inserted) {
            if (it->second != &interactable)
                Log::Warning(std::string(interactable.TypeName()) + " on '" + interactable.ObjectName() +
                                 "' shares the collider '" + collider->ObjectName() + "' with '" +
                                 it->second->ObjectName() + "'; the collider stays with '" +
                                 it->second->ObjectName() + "'",
                             &interactable);
            continue;
        }
        interactable.colliderKeys_.push_back(key);
    }
}

void XRInteractionManager::UnregisterInteractable(XRBaseInteractable& interactable) {
    if (!Contains(interactables_, &interactable))
        return;
    CancelAll(interactable);
    for (std::uint64_t key : interactable.colliderKeys_)
        colliderOwners_.erase(key);
    interactable.colliderKeys_.clear();
    for (XRBaseInteractor* interactor : interactors_)
        if (interactor)
            Erase(interactor->validTargets_, &interactable);
    auto it = std::find(interactables_.begin(), interactables_.end(), &interactable);
    if (iterating_ > 0) {
        *it = nullptr;
        holes_ = true;
    } else {
        interactables_.erase(it);
    }
}

bool XRInteractionManager::IsRegistered(const XRBaseInteractor& interactor) const {
    return Contains(interactors_, &interactor);
}

bool XRInteractionManager::IsRegistered(const XRBaseInteractable& interactable) const {
    return Contains(interactables_, &interactable);
}

std::size_t XRInteractionManager::InteractorCount() const {
    return interactors_.size() -
           static_cast<std::size_t>(std::count(interactors_.begin(), interactors_.end(), nullptr));
}

std::size_t XRInteractionManager::InteractableCount() const {
    return interactables_.size() -
           static_cast<std::size_t>(std::count(interactables_.begin(), interactables_.end(), nullptr));
}

XRBaseInteractable* XRInteractionManager::InteractableForCollider(const Collider& collider) const {
    auto it = colliderOwners_.find(KeyOf(collider));
    return it == colliderOwners_.end() ? nullptr : it->second;
}

void XRInteractionManager::Compact() {
    std::erase(interactors_, nullptr);
    std::erase(interactables_, nullptr);
    holes_ = false;
}

void XRInteractionManager::OnEnable() {
    World::Current().System<XRInteractionSystem>().Register(*this);
}

void XRInteractionManager::OnDisable() {
    if (auto* system = World::Current().FindSystem<XRInteractionSystem>())
        system->Unregister(*this);
    // Nothing is processed while disabled, so nothing may stay hovered or selected.
    ++iterating_;
    for (std::size_t i = 0; i < interactors_.size(); ++i)
        if (XRBaseInteractor* interactor = interactors_[i])
            CancelAll(*interactor);
    --iterating_;
    if (iterating_ == 0 && holes_)
        Compact();
}

// ---- rules ----

bool XRInteractionManager::PairAllowed(XRBaseInteractor& interactor, XRBaseInteractable& interactable) const {
    return Usable(interactor) && Usable(interactable) && interactor.registeredManager_ == this &&
           interactable.registeredManager_ == this &&
           (interactor.interactionLayers & interactable.interactionLayers) != 0;
}

bool XRInteractionManager::CanHover(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    return PairAllowed(interactor, interactable) && interactable.IsHoverableBy(interactor) &&
           interactor.CanHover(interactable);
}

bool XRInteractionManager::CanSelect(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    return PairAllowed(interactor, interactable) && interactable.IsSelectableBy(interactor) &&
           interactor.CanSelect(interactable);
}

// ---- changes ----

void XRInteractionManager::SelectEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    if (interactor.IsSelecting(interactable) || !CanSelect(interactor, interactable))
        return;
    if (interactable.selectMode == InteractableSelectMode::Single) {
        // Each exit may run handlers; bound the loop by the selectors there were.
        for (std::size_t guard = interactable.interactorsSelecting_.size();
             guard > 0 && interactable.IsSelected(); --guard)
            SelectExitInternal(*interactable.interactorsSelecting_.front(), interactable, false);
        if (interactable.IsSelected() || !CanSelect(interactor, interactable))
            return;
    }
    const bool first = !interactable.IsSelected();
    interactor.interactablesSelected_.push_back(&interactable);
    interactable.interactorsSelecting_.push_back(&interactor);
    unannouncedSelects_.push_back({&interactor, &interactable});

    SelectEnterEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    interactor.OnSelectEntered(args);

    auto pending =
        std::find_if(unannouncedSelects_.begin(), unannouncedSelects_.end(), [&](const PendingSelect& p) {
            return p.interactor == &interactor && p.interactable == &interactable;
        });
    if (pending == unannouncedSelects_.end())
        return; // ended inside the interactor's handler: the interactable hears of neither
    unannouncedSelects_.erase(pending);
    if (first && interactable.IsSelectedBy(interactor))
        interactable.OnFirstSelectEntered(args);
    if (interactable.IsSelectedBy(interactor))
        interactable.OnSelectEntered(args);
}

void XRInteractionManager::SelectExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    SelectExitInternal(interactor, interactable, false);
}

void XRInteractionManager::SelectExitInternal(XRBaseInteractor& interactor, XRBaseInteractable& interactable,
                                              bool canceled) {
    if (!Erase(interactor.interactablesSelected_, &interactable))
        return;
    Erase(interactable.interactorsSelecting_, &interactor);
    auto pending =
        std::find_if(unannouncedSelects_.begin(), unannouncedSelects_.end(), [&](const PendingSelect& p) {
            return p.interactor == &interactor && p.interactable == &interactable;
        });
    const bool announced = pending == unannouncedSelects_.end();
    if (!announced)
        unannouncedSelects_.erase(pending);
    const bool last = !interactable.IsSelected();

    SelectExitEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    args.isCanceled = canceled;
    interactor.OnSelectExited(args);
    if (!announced)
        return;
    interactable.OnSelectExited(args);
    if (last && !interactable.IsSelected())
        interactable.OnLastSelectExited(args);
}

void XRInteractionManager::HoverEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    if (interactor.IsHovering(interactable) || !CanHover(interactor, interactable))
        return;
    interactor.interactablesHovered_.push_back(&interactable);
    interactable.interactorsHovering_.push_back(&interactor);
    HoverEnterEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    interactor.OnHoverEntered(args);
    if (interactable.IsHoveredBy(interactor))
        interactable.OnHoverEntered(args);
}

void XRInteractionManager::HoverExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    HoverExitInternal(interactor, interactable, false);
}

void XRInteractionManager::HoverExitInternal(XRBaseInteractor& interactor, XRBaseInteractable& interactable,
                                             bool canceled) {
    if (!Erase(interactor.interactablesHovered_, &interactable))
        return;
    Erase(interactable.interactorsHovering_, &interactor);
    HoverExitEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    args.isCanceled = canceled;
    interactor.OnHoverExited(args);
    interactable.OnHoverExited(args);
}

void XRInteractionManager::ActivateEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    if (!interactor.IsSelecting(interactable))
        return;
    ActivateEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    interactable.OnActivated(args);
}

void XRInteractionManager::ActivateExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    if (!interactor.IsSelecting(interactable))
        return;
    DeactivateEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    interactable.OnDeactivated(args);
}

void XRInteractionManager::CancelAll(XRBaseInteractor& interactor) {
    // Handlers may change the lists: take the last entry until none is left (bounded).
    for (std::size_t guard = interactor.interactablesSelected_.size(); guard > 0 && interactor.HasSelection();
         --guard)
        SelectExitInternal(interactor, *interactor.interactablesSelected_.back(), true);
    for (std::size_t guard = interactor.interactablesHovered_.size(); guard > 0 && interactor.HasHover();
         --guard)
        HoverExitInternal(interactor, *interactor.interactablesHovered_.back(), true);
}

void XRInteractionManager::CancelAll(XRBaseInteractable& interactable) {
    for (std::size_t guard = interactable.interactorsSelecting_.size();
         guard > 0 && interactable.IsSelected(); --guard)
        SelectExitInternal(*interactable.interactorsSelecting_.back(), interactable, true);
    for (std::size_t guard = interactable.interactorsHovering_.size(); guard > 0 && interactable.IsHovered();
         --guard)
        HoverExitInternal(*interactable.interactorsHovering_.back(), interactable, true);
}

// ---- the frame ----

void XRInteractionManager::ProcessInteractorChanges(XRBaseInteractor& interactor) {
    std::vector<XRBaseInteractable*>& targets = interactor.validTargets_;
    targets.clear();
    interactor.GetValidTargets(targets);
    std::erase_if(targets, [&](XRBaseInteractable* target) {
        return !target || target->registeredManager_ != this || !PairAllowed(interactor, *target);
    });

    // Ended selections and hovers first, newest first.
    for (std::size_t i = interactor.interactablesSelected_.size(); i-- > 0;) {
        if (i >= interactor.interactablesSelected_.size())
            continue;
        XRBaseInteractable& selected = *interactor.interactablesSelected_[i];
        if (!interactor.IsSelectActive() || !CanSelect(interactor, selected))
            SelectExitInternal(interactor, selected, false);
    }
    for (std::size_t i = interactor.interactablesHovered_.size(); i-- > 0;) {
        if (i >= interactor.interactablesHovered_.size())
            continue;
        XRBaseInteractable& hovered = *interactor.interactablesHovered_[i];
        if (!interactor.IsHoverActive() || !Contains(targets, &hovered) || !CanHover(interactor, hovered))
            HoverExitInternal(interactor, hovered, false);
    }

    if (interactor.IsHoverActive())
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (!interactor.IsHovering(*targets[i]))
                HoverEnter(interactor, *targets[i]);

    if (interactor.IsSelectActive() && interactor.CanStartSelection() && !interactor.HasSelection())
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (CanSelect(interactor, *targets[i])) {
                SelectEnter(interactor, *targets[i]);
                break;
            }

    if (interactor.ShouldActivate())
        for (std::size_t i = 0; i < interactor.interactablesSelected_.size(); ++i)
            ActivateEnter(interactor, *interactor.interactablesSelected_[i]);
    else if (interactor.ShouldDeactivate())
        for (std::size_t i = 0; i < interactor.interactablesSelected_.size(); ++i)
            ActivateExit(interactor, *interactor.interactablesSelected_[i]);
}

void XRInteractionManager::ProcessFrame(UpdatePhase phase) {
    ++iterating_;
    // Interactors and interactables registered during the phase take part from the next one.
    const std::size_t interactorCount = interactors_.size();
    for (std::size_t i = 0; i < interactorCount && i < interactors_.size(); ++i)
        if (XRBaseInteractor* interactor = interactors_[i]; interactor && Usable(*interactor))
            interactor->PreprocessInteractor(phase);
    if (phase == UpdatePhase::Dynamic)
        for (std::size_t i = 0; i < interactorCount && i < interactors_.size(); ++i)
            if (XRBaseInteractor* interactor = interactors_[i]; interactor && Usable(*interactor))
                ProcessInteractorChanges(*interactor);
    for (std::size_t i = 0; i < interactorCount && i < interactors_.size(); ++i)
        if (XRBaseInteractor* interactor = interactors_[i]; interactor && Usable(*interactor))
            interactor->ProcessInteractor(phase);
    const std::size_t interactableCount = interactables_.size();
    for (std::size_t i = 0; i < interactableCount && i < interactables_.size(); ++i)
        if (XRBaseInteractable* interactable = interactables_[i]; interactable && Usable(*interactable))
            interactable->ProcessInteractable(phase);
    --iterating_;
    if (iterating_ == 0 && holes_)
        Compact();
}

void XRInteractionManager::Reflect(TypeBuilder<XRInteractionManager>& type) {
    type.SinglePerObject();
}

} // namespace bl

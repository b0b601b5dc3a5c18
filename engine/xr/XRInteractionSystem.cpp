#include "engine/xr/XRInteractionSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRInteractionManager.h"

#include <algorithm>

namespace bl {

XRInteractionSystem::XRInteractionSystem(World& world) : WorldSystem(world) {
    // Interactors read the input system's frame state and query physics: make both exist before
    // any phase runs, so that no system is added to the world in the middle of its system loop.
    world.System<InputSystem>();
    world.System<PhysicsSystem>();
    managers_.reserve(4);
    orphanInteractors_.reserve(4);
    orphanInteractables_.reserve(4);
}

void XRInteractionSystem::Register(XRInteractionManager& manager) {
    const bool known =
        std::any_of(managers_.begin(), managers_.end(),
                    [&](const Ref<XRInteractionManager>& entry) { return entry.Id() == manager.Id(); });
    if (!known)
        managers_.emplace_back(&manager);
}

void XRInteractionSystem::Unregister(XRInteractionManager& manager) {
    // By id: a manager being destroyed no longer resolves.
    auto it = std::find_if(managers_.begin(), managers_.end(), [&](const Ref<XRInteractionManager>& entry) {
        return entry.Id() == manager.Id();
    });
    if (it == managers_.end())
        return;
    if (iterating_)
        it->Reset();
    else
        managers_.erase(it);
}

void XRInteractionSystem::Attached(XRInteractionManager& manager) {
    attached_.emplace_back(&manager);
}

namespace {

/// Whether a walk of the loaded scenes reaches the object: in the world, under a root of a loaded
/// scene, nothing on the way destroyed and, unless `includeInactive`, everything on the way active.
bool WalkReaches(const GameObject& object, bool includeInactive) {
    const Transform* at = &object.GetTransform();
    for (; at; at = at->Parent()) {
        const GameObject& step = at->GetGameObject();
        if (step.IsDestroyed() || (!includeInactive && !step.ActiveInHierarchy()))
            return false;
        if (!at->Parent())
            return step.InWorld() && step.GetScene().IsLoaded();
    }
    return false;
}

} // namespace

XRInteractionManager* XRInteractionSystem::FindManager() {
    std::erase_if(attached_, [](const Ref<XRInteractionManager>& entry) { return !entry; });
    XRInteractionManager* active = nullptr;
    XRInteractionManager* pending = nullptr;
    int activeCount = 0, pendingCount = 0;
    for (const Ref<XRInteractionManager>& entry : attached_) {
        XRInteractionManager* manager = entry.Get();
        if (!manager->Enabled())
            continue;
        const GameObject& object = manager->GetGameObject();
        if (WalkReaches(object, false)) {
            active = manager;
            ++activeCount;
        } else if (object.ActiveSelf() && WalkReaches(object, true)) {
            pending = manager;
            ++pendingCount;
        }
    }
    // Several candidates: the walk's order decides, as it always has.
    if (activeCount > 1)
        return world_.FindFirstOfType<XRInteractionManager>();
    if (activeCount == 1)
        return active;
    if (pendingCount > 1) {
        std::vector<XRInteractionManager*> all;
        world_.FindAllOfType(all, true);
        for (XRInteractionManager* manager : all)
            if (manager->Enabled() && manager->GetGameObject().ActiveSelf())
                return manager;
    }
    return pending;
}

void XRInteractionSystem::Orphaned(XRBaseInteractor& interactor) {
    orphanInteractors_.emplace_back(&interactor);
}

void XRInteractionSystem::Orphaned(XRBaseInteractable& interactable) {
    orphanInteractables_.emplace_back(&interactable);
}

void XRInteractionSystem::RehomeOrphans() {
    if (orphanInteractors_.empty() && orphanInteractables_.empty())
        return;
    rehomingInteractors_.swap(orphanInteractors_);
    rehomingInteractables_.swap(orphanInteractables_);
    // Interactables first, so that a scene without a manager of its own gets it in the scene of
    // its interactables rather than beside a kept hand.
    for (const Ref<XRBaseInteractable>& entry : rehomingInteractables_)
        if (XRBaseInteractable* interactable = entry.Get();
            interactable && interactable->IsActiveAndEnabled() && !interactable->RegisteredManager())
            interactable->RegisterWithManager();
    for (const Ref<XRBaseInteractor>& entry : rehomingInteractors_)
        if (XRBaseInteractor* interactor = entry.Get();
            interactor && interactor->IsActiveAndEnabled() && !interactor->RegisteredManager())
            interactor->RegisterWithManager();
    rehomingInteractors_.clear();
    rehomingInteractables_.clear();
}

void XRInteractionSystem::Run(UpdatePhase phase) {
    const bool outer = !iterating_;
    iterating_ = true;
    for (std::size_t i = 0; i < managers_.size(); ++i)
        if (XRInteractionManager* manager = managers_[i].Get())
            manager->ProcessFrame(phase);
    if (outer) {
        iterating_ = false;
        std::erase_if(managers_, [](const Ref<XRInteractionManager>& entry) { return !entry; });
    }
}

void XRInteractionSystem::FixedStep(float) {
    Run(UpdatePhase::Fixed);
}

void XRInteractionSystem::Interaction() {
    // Before any hover or select change, so that a rig kept across a load reaches the new scene's
    // interactables from that scene's first frame (its manager exists and is enabled by then).
    RehomeOrphans();
    Run(UpdatePhase::Dynamic);
}

void XRInteractionSystem::Present() {
    Run(UpdatePhase::Late);
    Run(UpdatePhase::OnBeforeRender);
    // After the grabs have moved their items for this frame, so that the visuals sit on them.
    visuals_.Update(world_, managers_);
}

} // namespace bl

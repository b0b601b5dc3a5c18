/*
 * Forwards a component's requests to the world reached through its game object: activation,
 * frame-hook lists and timed sequences. Enabled and paused states go into the component's own
 * flags first, and the world is told only when the change takes effect at once. GetWorld and
 * GetTransform need the object to be set, whereas TryWorld, ObjectName and IsActiveAndEnabled also
 * work without one.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace bl {

World& Component::GetWorld() const {
    return *gameObject_->world_;
}

World* Component::TryWorld() const {
    return gameObject_ ? gameObject_->world_ : nullptr;
}

Transform& Component::GetTransform() const {
    return gameObject_->GetTransform();
}

const std::string& Component::ObjectName() const {
    // Static because the function returns a reference, which must outlive the call when there is
    // no object.
    static const std::string none;
    return gameObject_ ? gameObject_->Name() : none;
}

const char* Component::TypeName() const {
    const TypeInfo* info = TypeRegistry::Get().TypeOf(*this);
    return info ? info->name.c_str() : "Component";
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy() && !destroyed_;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // The flag is already stored, so a change made on a detached or inactive object runs no hooks
    // now.
    if (!gameObject_ || !gameObject_->inWorld_ || !gameObject_->ActiveInHierarchy() || destroyed_)
        return;
    World& world = *gameObject_->world_;
    // Deactivation passes false here and true from GameObject, since disabling a component alone
    // leaves its sequences running.
    if (enabled)
        world.ActivateComponent(*this);
    else
        world.DeactivateComponent(*this, false);
}

void Component::PauseFrameHook(ComponentHookBits hook) {
    if (pausedHooks_ & hook)
        return;
    pausedHooks_ |= hook;
    if (live_)
        gameObject_->world_->RemoveFromHookLists(*this, hook);
}

void Component::ResumeFrameHook(ComponentHookBits hook) {
    if (!(pausedHooks_ & hook))
        return;
    // Clears just this bit: with 3 paused, resuming UpdateHook (2) leaves 1, FixedUpdateHook.
    pausedHooks_ &= static_cast<std::uint8_t>(~hook);
    if (live_)
        gameObject_->world_->AddToHookLists(*this, hook);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    if (!gameObject_ || !gameObject_->ActiveInHierarchy() || destroyed_) {
        Log::Error("Timed sequence could not be started because the game object '" +
                       (gameObject_ ? gameObject_->Name() : std::string()) + "' is inactive",
                   this);
        return {};
    }
    return gameObject_->world_->Sequences().Start(*this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
    // The handle names its scheduler; a handle of another world's sequence matches nothing here.
    if (gameObject_ && gameObject_->world_)
        gameObject_->world_->Sequences().Stop(handle);
    else if (SequenceScheduler* scheduler = SequenceScheduler::WithSerial(handle.scheduler))
        scheduler->Stop(handle);
}

void Component::StopAllSequences() {
    // A component off any world has no sequences: they start only on an active object.
    if (gameObject_ && gameObject_->world_)
        gameObject_->world_->Sequences().StopAllOwnedBy(Id());
}

} // namespace bl

#pragma once
#include "engine/xr/TeleportRequest.h"
#include "engine/xr/TeleportationProvider.h"
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

class TeleportationProvider;

/// A teleport target: on the interaction chosen by `teleportTrigger` it asks the teleportation
/// provider to move the player. Its handling of creation and of the four notifications
/// (select entered, select exited, activated, deactivated) is virtual; a subclass that overrides
/// one and later calls the base runs the teleport and raises the event hook at that moment.
class BaseTeleportationInteractable : public XRBaseInteractable {
public:
    /// Which notification teleports.
    enum class TeleportTrigger { OnSelectExited, OnSelectEntered, OnActivated, OnDeactivated };

    /// = none. The provider that carries the teleport out; found in the loaded scenes when none.
    Ref<TeleportationProvider> teleportationProvider;
    /// = WorldSpaceUp. How the rig is turned on arrival.
    MatchOrientation matchOrientation = MatchOrientation::WorldSpaceUp;
    /// = OnSelectExited. The notification that teleports.
    TeleportTrigger teleportTrigger = TeleportTrigger::OnSelectExited;

    /// Fills in the request for a teleport started by `interactor`; false when there is no
    /// destination (for an area, the interactor's ray does not hit it).
    virtual bool GenerateTeleportRequest(XRBaseInteractor& interactor, TeleportRequest& request) = 0;

    /// Handling on creation: finds the provider when none is set.
    void OnCreate() override;

    template <class T> static void ReflectTeleportTarget(TypeBuilder<T>& type);

protected:
    /// Slot order of the overridable handlers: creation (above), select entered, select exited,
    /// activated, deactivated. Each teleports when it is the trigger, then raises its hook.
    void OnSelectEntered(const SelectEnterEventArgs& args) override;
    void OnSelectExited(const SelectExitEventArgs& args) override;
    void OnActivated(const ActivateEventArgs& args) override;
    void OnDeactivated(const DeactivateEventArgs& args) override;

    /// Builds the request for `interactor` and queues it; false when nothing was queued.
    bool SendTeleportRequest(XRBaseInteractor* interactor);
    TeleportationProvider* ResolveProvider();
};

template <class T> void BaseTeleportationInteractable::ReflectTeleportTarget(TypeBuilder<T>& type) {
    using B = BaseTeleportationInteractable;
    XRBaseInteractable::ReflectInteractable(type);
    type.Field("teleportationProvider",
               static_cast<Ref<TeleportationProvider> T::*>(&B::teleportationProvider), {.group = "Teleport"})
        .EnumField("matchOrientation", static_cast<MatchOrientation T::*>(&B::matchOrientation),
                   {{"WorldSpaceUp", 0}, {"TargetUp", 1}, {"TargetUpAndForward", 2}, {"None", 3}},
                   {.group = "Teleport"})
        .EnumField("teleportTrigger", static_cast<TeleportTrigger T::*>(&B::teleportTrigger),
                   {{"OnSelectExited", 0}, {"OnSelectEntered", 1}, {"OnActivated", 2}, {"OnDeactivated", 3}},
                   {.group = "Teleport"});
}

} // namespace bl

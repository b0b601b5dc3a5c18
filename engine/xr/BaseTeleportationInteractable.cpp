/*
 * Turns one chosen interaction event into a queued teleport request. Each of the four handlers
 * compares itself with the trigger, sends the request if it matches, and then runs the base
 * handling in either case. Sending finds the provider, lets the subclass fill in the destination,
 * and adds the time and orientation before queueing.
 */
#include "engine/xr/BaseTeleportationInteractable.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/xr/TeleportationProvider.h"
#include "engine/xr/XRBaseInteractor.h"

namespace bl {

void BaseTeleportationInteractable::OnCreate() {
    XRBaseInteractable::OnCreate();
    ResolveProvider();
}

// The result is kept in the field, so later calls skip the search while the reference resolves.
// When nothing is found, the next call searches again.
TeleportationProvider* BaseTeleportationInteractable::ResolveProvider() {
    if (TeleportationProvider* provider = teleportationProvider.Get())
        return provider;
    World& world = GetWorld();
    TeleportationProvider* found = world.FindFirstOfType<TeleportationProvider>();
    if (!found)
        found = world.FindFirstOfType<TeleportationProvider>(true);
    teleportationProvider = found;
    return found;
}

bool BaseTeleportationInteractable::SendTeleportRequest(XRBaseInteractor* interactor) {
    TeleportationProvider* provider = ResolveProvider();
    if (!interactor || !provider)
        return false;
    TeleportRequest request;
    if (!GenerateTeleportRequest(*interactor, request))
        return false;
    // Set after the subclass has filled in the request, so these two values replace anything it
    // wrote there.
    request.requestTime = GetWorld().GetClock().time;
    request.matchOrientation = matchOrientation;
    return provider->QueueTeleportRequest(request);
}

void BaseTeleportationInteractable::OnSelectEntered(const SelectEnterEventArgs& args) {
    if (teleportTrigger == TeleportTrigger::OnSelectEntered)
        SendTeleportRequest(args.interactorObject.Get());
    XRBaseInteractable::OnSelectEntered(args);
}

void BaseTeleportationInteractable::OnSelectExited(const SelectExitEventArgs& args) {
    // A selection cut short by disabling either side is not a deliberate release.
    if (teleportTrigger == TeleportTrigger::OnSelectExited && !args.isCanceled)
        SendTeleportRequest(args.interactorObject.Get());
    XRBaseInteractable::OnSelectExited(args);
}

// The result of sending is ignored: without a destination or provider, the activation still
// reaches the base handling.
void BaseTeleportationInteractable::OnActivated(const ActivateEventArgs& args) {
    if (teleportTrigger == TeleportTrigger::OnActivated)
        SendTeleportRequest(args.interactorObject.Get());
    XRBaseInteractable::OnActivated(args);
}

void BaseTeleportationInteractable::OnDeactivated(const DeactivateEventArgs& args) {
    if (teleportTrigger == TeleportTrigger::OnDeactivated)
        SendTeleportRequest(args.interactorObject.Get());
    XRBaseInteractable::OnDeactivated(args);
}

} // namespace bl

/*
 * Turns an event into a teleport request: the anchor's pose and orientation mode are copied into
 * it, it is stamped with the world's clock, and the provider queues it.
 */
#include "toolkit/actions/TeleportPlayer.h"

#include "engine/core/Time.h"

namespace bl {

void TeleportPlayer::Teleport() {
    const TeleportationAnchor* target = anchor.Get();
    TeleportationProvider* mover = provider.Get();
    if (!target || !mover)
        return;
    const Transform& spot = target->GetTeleportAnchorTransform();
    TeleportRequest request;
    // The pose is taken at the moment of the call, so an anchor that moves afterwards does not
    // change a request already queued.
    request.destinationPosition = spot.Position();
    request.destinationRotation = spot.Rotation();
    request.requestTime = GetWorld().GetClock().time;
    request.matchOrientation = target->matchOrientation;
    mover->QueueTeleportRequest(request);
}

void TeleportPlayer::Reflect(TypeBuilder<TeleportPlayer>& type) {
    type.Field("anchor", &TeleportPlayer::anchor, {.tooltip = "The anchor the player is teleported to"})
        .Field("provider", &TeleportPlayer::provider,
               {.tooltip = "The provider used to request the teleportation"})
        .Operation("Teleport", &TeleportPlayer::Teleport);
}

} // namespace bl

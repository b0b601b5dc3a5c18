/*
 * Keeps at most one waiting teleport and carries it out on the rig at the next update. Queueing
 * overwrites the waiting request, the update takes it out and performs it, and disabling drops it.
 * Performing turns the rig first and moves it second, because the turn can shift the head that the
 * move is measured from.
 */
#include "engine/xr/TeleportationProvider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/xr/XROrigin.h"

namespace bl {

XROrigin* TeleportationProvider::ResolveOrigin() {
    if (XROrigin* origin = xrOrigin.Get())
        return origin;
    XROrigin* found = XROrigin::FindFor(*this);
    // Kept in the field, so the search runs again only while no rig is found or once the kept one
    // is gone.
    xrOrigin = found;
    return found;
}

bool TeleportationProvider::QueueTeleportRequest(const TeleportRequest& request) {
    if (!IsActiveAndEnabled())
        return false;
    pending_ = request;
    return true;
}

void TeleportationProvider::OnUpdate(const Clock& /*clock*/) {
    if (!pending_)
        return;
    TeleportRequest request = *pending_;
    // Emptied first, so a request queued during the teleport waits for the next update instead of
    // being erased.
    pending_.reset();
    PerformTeleport(request);
}

void TeleportationProvider::OnDisable() {
    pending_.reset();
}

void TeleportationProvider::PerformTeleport(const TeleportRequest& request) {
    XROrigin* origin = ResolveOrigin();
    if (!origin)
        return;
    const Vector3 targetUp = request.destinationRotation * math::Up();
    switch (request.matchOrientation) {
    case MatchOrientation::WorldSpaceUp:
        origin->MatchOriginUp(math::Up());
        break;
    case MatchOrientation::TargetUp:
        origin->MatchOriginUp(targetUp);
        break;
    case MatchOrientation::TargetUpAndForward:
        origin->MatchOriginUpCameraForward(targetUp, request.destinationRotation * math::Forward());
        break;
    case MatchOrientation::None:
        break;
    }
    // Feet below the head go to the destination: drop the head's height above the origin floor.
    Transform& rig = origin->OriginTransform();
    const Vector3 up = rig.Up();
    const Vector3 offset = origin->CameraPosition() - rig.Position();
    // With an upright rig at (1, 0, 1) and the head at (1.3, 1.7, 1), this is (0.3, 0, 0);
    // destination (5, 0, 5) then puts the rig at (4.7, 0, 5) and the head above the destination.
    const Vector3 horizontal = offset - up * glm::dot(offset, up);
    rig.SetPosition(request.destinationPosition - horizontal);
    if (GetWorld().GetTrace().Enabled()) {
        const Vector3& p = request.destinationPosition;
        GetWorld().GetTrace().Emit("teleport", {{"object", origin->ObjectName()}, {"position", {p.x, p.y, p.z}}});
    }
}

void TeleportationProvider::Reflect(TypeBuilder<TeleportationProvider>& type) {
    type.Field("xrOrigin", &TeleportationProvider::xrOrigin).SinglePerObject();
}

} // namespace bl

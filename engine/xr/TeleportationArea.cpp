/*
 * Makes the point where an interactor's ray currently hits this area the teleport destination, and
 * refuses the request when there is no such hit.
 */
#include "engine/xr/TeleportationArea.h"

#include "engine/core/GameObject.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/XRRayInteractor.h"

namespace bl {

bool TeleportationArea::GenerateTeleportRequest(XRBaseInteractor& interactor, TeleportRequest& request) {
    XRRayHit hit;
    bool hasHit = false;
    if (auto* ray = dynamic_cast<XRRayInteractor*>(&interactor))
        hasHit = ray->TryGetCurrentRaycastHit(hit);
    else if (auto* nearFar = dynamic_cast<NearFarInteractor*>(&interactor))
        hasHit = nearFar->TryGetCurrentRaycastHit(hit);
    // Interactors of other types leave hasHit false and end here too. The ray may also rest on a
    // different interactable, whose hit point must not become a destination of this area. On
    // refusal the request is left unchanged.
    if (!hasHit || hit.interactable.Get() != this)
        return false;
    request.destinationPosition = hit.point;
    request.destinationRotation = GetTransform().Rotation();
    return true;
}

void TeleportationArea::Reflect(TypeBuilder<TeleportationArea>& type) {
    ReflectTeleportTarget(type);
}

} // namespace bl

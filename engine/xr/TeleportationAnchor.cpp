/*
 * Answers a teleport request with the world position and rotation of one transform, whichever
 * interactor asks and wherever it points.
 */
#include "engine/xr/TeleportationAnchor.h"

#include "engine/core/GameObject.h"

namespace bl {

Transform& TeleportationAnchor::GetTeleportAnchorTransform() const {
    Transform* anchor = teleportAnchorTransform.Get();
    return anchor ? *anchor : GetTransform();
}

// Fills in only the destination's position and rotation; the request time and orientation mode
// stay as the caller set them.
bool TeleportationAnchor::GenerateTeleportRequest(XRBaseInteractor&, TeleportRequest& request) {
    const Transform& anchor = GetTeleportAnchorTransform();
    request.destinationPosition = anchor.Position();
    request.destinationRotation = anchor.Rotation();
    return true;
}

void TeleportationAnchor::Reflect(TypeBuilder<TeleportationAnchor>& type) {
    ReflectTeleportTarget(type);
    type.Field("teleportAnchorTransform", &TeleportationAnchor::teleportAnchorTransform,
               {.group = "Teleport"});
}

} // namespace bl

#pragma once
#include "engine/xr/BaseTeleportationInteractable.h"

namespace bl {

/// A teleport target that moves the player to one fixed spot: the position and rotation of
/// `teleportAnchorTransform`.
class TeleportationAnchor : public BaseTeleportationInteractable {
public:
    /// = none. The spot to go to; none means this object's own transform.
    Ref<Transform> teleportAnchorTransform;

    /// `teleportAnchorTransform` when set, else the own transform.
    Transform& GetTeleportAnchorTransform() const;

    bool GenerateTeleportRequest(XRBaseInteractor& interactor, TeleportRequest& request) override;
    static void Reflect(TypeBuilder<TeleportationAnchor>& type);
};

} // namespace bl

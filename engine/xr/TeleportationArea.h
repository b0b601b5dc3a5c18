#pragma once
#include "engine/xr/BaseTeleportationInteractable.h"

namespace bl {

/// A teleport target that moves the player to the point of its surface that the interactor's ray
/// hits (a ray or near-far interactor), turned as the area's own rotation for the orientation
/// modes that use the destination's up or forward.
class TeleportationArea : public BaseTeleportationInteractable {
public:
    bool GenerateTeleportRequest(XRBaseInteractor& interactor, TeleportRequest& request) override;
    static void Reflect(TypeBuilder<TeleportationArea>& type);
};

} // namespace bl

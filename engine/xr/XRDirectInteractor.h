#pragma once
#include "engine/xr/XRBaseInputInteractor.h"

namespace bl {

/// A hand that touches: its valid targets are the interactables whose colliders overlap a sphere
/// of `touchRadius` around the interactor's position, nearest first. The overlap is queried from
/// physics at every interaction step, so a touch follows the hand pose of the same frame (no
/// trigger collider or rigid body is needed on the hand).
class XRDirectInteractor : public XRBaseInputInteractor {
public:
    /// = 0.1. Radius of the touch sphere, metres.
    float touchRadius = 0.1f;
    /// = all layers. Physics layers whose colliders can be touched.
    LayerMask physicsLayerMask = AllLayers;

    void GetValidTargets(std::vector<XRBaseInteractable*>& targets) override;
    static void Reflect(TypeBuilder<XRDirectInteractor>& type);
};

} // namespace bl

#pragma once
#include "engine/xr/XRBaseInputInteractor.h"

namespace bl {

/// Where a ray met a collider.
struct XRRayHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0;
    /// The interactable owning the hit collider; none when the ray met something else.
    Ref<XRBaseInteractable> interactable;
};

/// A hand that points: casts a ray from its position along its forward direction each
/// interaction step; the interactable owning the first solid collider hit is its valid target
/// (a wall in front of it blocks it). Trigger colliders are not hit.
class XRRayInteractor : public XRBaseInputInteractor {
public:
    /// = 30. Length of the ray, metres.
    float maxRaycastDistance = 30.0f;
    /// = all layers. Physics layers the ray hits.
    LayerMask raycastMask = AllLayers;

    /// The hit of this frame's cast; false when the ray hit nothing.
    bool TryGetCurrentRaycastHit(XRRayHit& hit) const;

    void GetValidTargets(std::vector<XRBaseInteractable*>& targets) override;
    static void Reflect(TypeBuilder<XRRayInteractor>& type);

private:
    XRRayHit hit_;
    bool hasHit_ = false;
};

} // namespace bl

#pragma once
#include "engine/xr/XRBaseInputInteractor.h"
#include "engine/xr/XRRayInteractor.h"

namespace bl {

/// A hand interactor that touches what is near (like XRDirectInteractor) and, when far casting
/// is on and nothing is near, reaches distant interactables with a ray (like XRRayInteractor).
class NearFarInteractor : public XRBaseInputInteractor {
public:
    /// = true. Whether the interactor may cast a ray to reach distant interactables.
    bool enableFarCasting = true;
    /// = 0.1. Radius of the near touch sphere, metres.
    float touchRadius = 0.1f;
    /// = 30. Length of the far ray, metres.
    float maxRaycastDistance = 30.0f;
    /// = all layers. Physics layers touched and hit.
    LayerMask physicsLayerMask = AllLayers;

    bool EnableFarCasting() const { return enableFarCasting; }
    void SetEnableFarCasting(bool value) { enableFarCasting = value; }
    /// Whether this frame's targets came from the far ray.
    bool IsFarTargeting() const { return farTargeting_; }
    /// The far ray's hit of this frame; false when it was not cast or hit nothing.
    bool TryGetCurrentRaycastHit(XRRayHit& hit) const;

    void GetValidTargets(std::vector<XRBaseInteractable*>& targets) override;
    static void Reflect(TypeBuilder<NearFarInteractor>& type);

private:
    XRRayHit hit_;
    bool hasHit_ = false;
    bool farTargeting_ = false;
};

} // namespace bl

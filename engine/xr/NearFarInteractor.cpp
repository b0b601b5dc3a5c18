#include "engine/xr/NearFarInteractor.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRInteractorTargets.h"

namespace bl {

bool NearFarInteractor::TryGetCurrentRaycastHit(XRRayHit& hit) const {
    if (!hasHit_)
        return false;
    hit = hit_;
    return true;
}

void NearFarInteractor::GetValidTargets(std::vector<XRBaseInteractable*>& targets) {
    XRInteractionManager* manager = RegisteredManager();
    hasHit_ = false;
    farTargeting_ = false;
    if (!manager)
        return;
    const Transform& transform = GetTransform();
    xr::OverlapTargets(*manager, transform.Position(), touchRadius, physicsLayerMask, targets);
    // What is in reach wins; the ray only looks further when nothing is near. A selection made
    // by the ray keeps going while the hand stays away from other things.
    if (!targets.empty() || !enableFarCasting)
        return;
    hasHit_ = xr::RayTarget(*manager, transform.Position(), transform.Forward(), maxRaycastDistance,
                            physicsLayerMask, hit_, targets);
    farTargeting_ = !targets.empty();
}

void NearFarInteractor::Reflect(TypeBuilder<NearFarInteractor>& type) {
    ReflectInputInteractor(type);
    type.Field("enableFarCasting", &NearFarInteractor::enableFarCasting, {.group = "Far"})
        .Field("touchRadius", &NearFarInteractor::touchRadius, {.group = "Near", .limit = FieldLimit::Min(0)})
        .Field("maxRaycastDistance", &NearFarInteractor::maxRaycastDistance,
               {.group = "Far", .limit = FieldLimit::Min(0)})
        .LayerMaskField("physicsLayerMask", &NearFarInteractor::physicsLayerMask, {.group = "Near"});
}

} // namespace bl

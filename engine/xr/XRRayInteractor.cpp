/*
 * Casts the hand's ray when targets are collected and keeps the result, so that later callers can
 * read the hit without casting again.
 */
#include "engine/xr/XRRayInteractor.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRInteractorTargets.h"

namespace bl {

bool XRRayInteractor::TryGetCurrentRaycastHit(XRRayHit& hit) const {
    // On false the caller's hit is left untouched.
    if (!hasHit_)
        return false;
    hit = hit_;
    return true;
}

void XRRayInteractor::GetValidTargets(std::vector<XRBaseInteractable*>& targets) {
    XRInteractionManager* manager = RegisteredManager();
    // Cleared before the manager check, so that a hand without a manager does not report an
    // earlier hit.
    hasHit_ = false;
    if (!manager)
        return;
    const Transform& transform = GetTransform();
    hasHit_ = xr::RayTarget(*manager, transform.Position(), transform.Forward(), maxRaycastDistance,
                            raycastMask, hit_, targets);
}

void XRRayInteractor::Reflect(TypeBuilder<XRRayInteractor>& type) {
    ReflectInputInteractor(type);
    type.Field("maxRaycastDistance", &XRRayInteractor::maxRaycastDistance,
               {.group = "Raycast", .limit = FieldLimit::Min(0)})
        .LayerMaskField("raycastMask", &XRRayInteractor::raycastMask, {.group = "Raycast"});
}

} // namespace bl

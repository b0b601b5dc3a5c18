/*
 * Finds touch targets by a sphere overlap around the interactor's current position, using the
 * manager it is registered with.
 */
#include "engine/xr/XRDirectInteractor.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XRInteractorTargets.h"

namespace bl {

void XRDirectInteractor::GetValidTargets(std::vector<XRBaseInteractable*>& targets) {
    XRInteractionManager* manager = RegisteredManager();
    // Not registered, as after OnDisable, so `targets` is left just as the caller passed it.
    if (!manager)
        return;
    xr::OverlapTargets(*manager, GetTransform().Position(), touchRadius, physicsLayerMask, targets);
}

// The inherited input interactor fields are declared first, then the two touch fields.
void XRDirectInteractor::Reflect(TypeBuilder<XRDirectInteractor>& type) {
    ReflectInputInteractor(type);
    type.Field("touchRadius", &XRDirectInteractor::touchRadius,
               {.group = "Touch", .limit = FieldLimit::Min(0)})
        .LayerMaskField("physicsLayerMask", &XRDirectInteractor::physicsLayerMask, {.group = "Touch"});
}

} // namespace bl

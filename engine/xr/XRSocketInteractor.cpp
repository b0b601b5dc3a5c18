/*
 * Finds what a socket could hold by overlapping a sphere at its attach point, then narrows the
 * result to grab interactables. CanSelect then turns down those that another interactor already
 * selects.
 */
#include "engine/xr/XRSocketInteractor.h"

#include "engine/core/GameObject.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractorTargets.h"

namespace bl {

void XRSocketInteractor::GetValidTargets(std::vector<XRBaseInteractable*>& targets) {
    XRInteractionManager* manager = RegisteredManager();
    if (!manager)
        return;
    xr::OverlapTargets(*manager, GetAttachTransform().Position(), socketRadius, physicsLayerMask, targets);
    std::erase_if(targets,
                  [](XRBaseInteractable* target) { return !dynamic_cast<XRGrabInteractable*>(target); });
}

bool XRSocketInteractor::CanSelect(XRBaseInteractable& interactable) {
    // The socket's own selection is skipped: counting it would make the socket refuse the very
    // interactable it is holding. References that no longer resolve are skipped as well.
    for (const Ref<XRBaseInteractor>& other : interactable.InteractorsSelecting())
        if (other && other.Get() != this)
            return false;
    return true;
}

void XRSocketInteractor::Reflect(TypeBuilder<XRSocketInteractor>& type) {
    ReflectInteractor(type);
    type.Field("socketActive", &XRSocketInteractor::socketActive, {.group = "Socket"})
        .Field("socketRadius", &XRSocketInteractor::socketRadius,
               {.group = "Socket", .limit = FieldLimit::Min(0)})
        .LayerMaskField("physicsLayerMask", &XRSocketInteractor::physicsLayerMask, {.group = "Socket"});
}

} // namespace bl

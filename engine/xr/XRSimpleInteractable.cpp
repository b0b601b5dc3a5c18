/*
 * Exposes the inherited interactable settings and adds no fields of its own.
 */
#include "engine/xr/XRSimpleInteractable.h"

namespace bl {

void XRSimpleInteractable::Reflect(TypeBuilder<XRSimpleInteractable>& type) {
    ReflectInteractable(type);
}

} // namespace bl

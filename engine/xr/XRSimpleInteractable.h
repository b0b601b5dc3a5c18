#pragma once
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

/// An interactable with nothing of its own: it only raises the hover, select and activate
/// events (a handle to press, a target to point at).
class XRSimpleInteractable : public XRBaseInteractable {
public:
    static void Reflect(TypeBuilder<XRSimpleInteractable>& type);
};

} // namespace bl

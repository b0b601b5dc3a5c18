/*
 * Switches the sibling interactor between a configured layer mask and the one it started with. The
 * starting mask is read once on creation, so OnCreate must run before a switch, and later changes
 * made elsewhere are not remembered.
 */
#include "toolkit/actions/SetInteractionLayer.h"

#include "engine/core/GameObject.h"

namespace bl {

void SetInteractionLayer::OnCreate() {
    interactor_ = GetGameObject().GetComponent<XRBaseInteractor>();
    if (const XRBaseInteractor* interactor = interactor_.Get())
        originalLayer_ = interactor->interactionLayers;
}

void SetInteractionLayer::SetTargetLayer() {
    // Replaces the whole mask instead of adding to it: layers missing from `targetLayer` are out
    // of reach until SetOriginalLayer, and the default of 0 leaves none.
    if (XRBaseInteractor* interactor = interactor_.Get())
        interactor->interactionLayers = targetLayer;
}

void SetInteractionLayer::SetOriginalLayer() {
    if (XRBaseInteractor* interactor = interactor_.Get())
        interactor->interactionLayers = originalLayer_;
}

void SetInteractionLayer::ToggleTargetLayer(bool value) {
    if (value)
        SetTargetLayer();
    else
        SetOriginalLayer();
}

void SetInteractionLayer::Reflect(TypeBuilder<SetInteractionLayer>& type) {
    type.LayerMaskField("targetLayer", &SetInteractionLayer::targetLayer,
                        {.tooltip = "The layer that's switched to"})
        .Operation("SetTargetLayer", &SetInteractionLayer::SetTargetLayer)
        .Operation("SetOriginalLayer", &SetInteractionLayer::SetOriginalLayer)
        .Operation("ToggleTargetLayer", &SetInteractionLayer::ToggleTargetLayer)
        .Requires("XRBaseInteractor");
}

} // namespace bl

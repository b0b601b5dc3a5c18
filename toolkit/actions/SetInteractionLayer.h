#pragma once
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInteractor.h"

namespace bl {

/// Switches the interaction layers of its object's interactor, so that a hand reaches other
/// things for a while, and back to the layers it had on creation.
class SetInteractionLayer : public Component {
public:
    /// = no layers. "The layer that's switched to".
    InteractionLayerMask targetLayer = 0;

    /// Interactor's layers := `targetLayer`.
    void SetTargetLayer();
    /// Interactor's layers := those it had on creation.
    void SetOriginalLayer();
    /// SetTargetLayer when `value`, else SetOriginalLayer.
    void ToggleTargetLayer(bool value);
    InteractionLayerMask OriginalLayer() const { return originalLayer_; }

    void OnCreate() override;

    static void Reflect(TypeBuilder<SetInteractionLayer>& type);

private:
    Ref<XRBaseInteractor> interactor_;
    InteractionLayerMask originalLayer_ = 0;
};

} // namespace bl

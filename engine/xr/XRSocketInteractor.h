#pragma once
#include "engine/xr/XRBaseInteractor.h"

namespace bl {

/// A place that holds one grab interactable: a grab interactable whose collider comes within
/// `socketRadius` of the socket's attach point, and that no other interactor holds, is selected
/// and attached there. Taking it out with a hand ends the socket's selection (single select
/// mode); releasing it in the volume again lets the socket take it back. Disabling the socket,
/// or clearing `socketActive`, releases what it holds.
class XRSocketInteractor : public XRBaseInteractor {
public:
    /// = true. Whether the socket holds and takes interactables.
    bool socketActive = true;
    /// = 0.1. Radius of the socket's volume around its attach point, metres.
    float socketRadius = 0.1f;
    /// = all layers. Physics layers whose colliders the volume detects.
    LayerMask physicsLayerMask = AllLayers;

    void GetValidTargets(std::vector<XRBaseInteractable*>& targets) override;
    bool IsSelectActive() const override { return socketActive; }
    bool CanStartSelection() const override { return socketActive; }
    /// Refuses interactables other interactors select.
    bool CanSelect(XRBaseInteractable& interactable) override;
    static void Reflect(TypeBuilder<XRSocketInteractor>& type);
};

} // namespace bl

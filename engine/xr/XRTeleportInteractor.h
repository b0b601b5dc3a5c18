#pragma once
#include "engine/input/InputControl.h"
#include "engine/xr/XRBaseInteractor.h"

#include <array>

namespace bl {

/// A hand's teleport aim: while its thumbstick is pushed forward (y at least `aimThreshold`), it
/// throws an arc from the hand along its forward direction, falling as a thrown thing would; the
/// teleport target the arc first lands on (an anchor's pad, an area) is hovered and selected, and
/// letting the stick go ends the selection, which teleports the player to it (targets that
/// teleport on select exit). An arc that lands elsewhere, or a stick let go without a target,
/// does nothing. Put it on a hand object, or on a child that follows the hand.
class XRTeleportInteractor : public XRBaseInteractor {
public:
    /// = Right. The hand whose thumbstick aims.
    Handedness handedness = Handedness::Right;
    /// = 0.5. Forward push of the stick from which it aims.
    float aimThreshold = 0.5f;
    /// = 6, metres per second. Launch speed of the arc; with gravity this sets how far it lands.
    float launchSpeed = 6.0f;
    /// = 1.5, seconds. Flight time the arc is followed for before it gives up.
    float flightTime = 1.5f;
    /// = all layers. Physics layers the arc lands on.
    LayerMask physicsLayerMask = AllLayers;

    static constexpr int MaxArcPoints = 25;

    /// Whether the stick aims this frame.
    bool IsAiming() const { return aiming_; }
    /// The arc of this frame, from the hand to where it lands (or gives up), while aiming.
    const std::array<Vector3, MaxArcPoints>& ArcPoints() const { return arc_; }
    int ArcPointCount() const { return arcCount_; }
    /// Whether this frame's arc landed on a teleport target.
    bool HasTeleportTarget() const { return landedOnTarget_; }

    void PreprocessInteractor(UpdatePhase phase) override;
    void GetValidTargets(std::vector<XRBaseInteractable*>& targets) override;
    bool IsHoverActive() const override { return aiming_; }
    bool IsSelectActive() const override { return aiming_; }
    bool CanStartSelection() const override { return aiming_; }
    bool CanHover(XRBaseInteractable& interactable) override;
    bool CanSelect(XRBaseInteractable& interactable) override;
    static void Reflect(TypeBuilder<XRTeleportInteractor>& type);

private:
    std::array<Vector3, MaxArcPoints> arc_{};
    int arcCount_ = 0;
    bool aiming_ = false;
    bool landedOnTarget_ = false;
};

} // namespace bl

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRInteractionEvents.h"

#include <vector>

namespace bl {

class Collider;
class DrawerStorageZone;
class Rigidbody;
class XRGrabInteractable;

/// Lets a loose item ride along in a drawer. It tracks the drawer zones its colliders overlap;
/// while the item is not held and its reference point (the body's centre of mass) lies inside one
/// of them, it is a child of that zone's content parent and, by default, kinematic and weightless.
/// Grabbing it, or its point leaving the zone, detaches it and gives the body back the kinematic
/// and gravity flags it had when this component was created. Among overlapping zones that
/// contain the point, the one tracked most recently wins.
///
/// On creation it switches its grab interactable's retain-transform-parent option off (a release
/// must not put the item back into a drawer it was taken out of) and restores it when disabled.
class DrawerStorableItem : public Component {
public:
    /// = none: the parent the item had at creation (may be the scene root). Parent given to the
    /// item when it leaves a drawer.
    Ref<Transform> detachParent;
    /// = true. Make the rigid body kinematic while stored.
    bool makeKinematicWhileStored = true;
    /// = true. Switch the rigid body's gravity off while stored.
    bool disableGravityWhileStored = true;

    DrawerStorableItem();

    /// Stored in ActiveZone().
    bool IsStored() const { return isStored_; }
    /// Selected by an interactor (a hand or a socket).
    bool IsHeld() const { return isHeld_; }
    /// The zone the item is stored in, or nullptr.
    DrawerStorageZone* ActiveZone() const;
    /// Current overlaps between the item's colliders and a zone's triggers (0 when not tracked).
    int OverlapCount(const DrawerStorageZone& zone) const;
    /// Number of zones tracked.
    std::size_t TrackedZoneCount() const { return overlaps_.size(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Lets go of a zone that no longer contains the reference point.
    void OnUpdate(const Clock& clock) override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Reflect(TypeBuilder<DrawerStorableItem>& type);

private:
    /// A tracked zone and its number of current overlaps (at least 1); kept in the order in which
    /// each zone began to be tracked.
    struct ZoneOverlap {
        Ref<DrawerStorageZone> zone;
        int count = 0;
    };

    bool TryStoreInBestZone();
    void RegisterZoneOverlap(Collider& other, bool onlyEnsureTracked);
    void UnregisterZoneOverlap(Collider& other);
    ZoneOverlap* FindOverlap(const DrawerStorageZone& zone);
    void StoreInZone(DrawerStorageZone* zone);
    void ReleaseFromDrawer();
    Vector3 GetReferencePoint() const;
    void OnSelectEntered(const SelectEnterEventArgs& args);
    void OnSelectExited(const SelectExitEventArgs& args);

    std::vector<ZoneOverlap> overlaps_;
    Ref<Rigidbody> attachedRigidbody_;
    Ref<XRGrabInteractable> grabInteractable_;
    std::vector<Ref<Collider>> childColliders_;
    Ref<Transform> originalParent_;
    Ref<DrawerStorageZone> activeZone_;
    bool isHeld_ = false;
    bool isStored_ = false;
    bool originalIsKinematic_ = false;
    bool originalUseGravity_ = false;
    bool originalRetainTransformParent_ = false;
    bool hasGrabInteractable_ = false;
};

} // namespace bl

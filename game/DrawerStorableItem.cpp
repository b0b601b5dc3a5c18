/*
 * Turns trigger reports into storing and releasing an item. Enter, stay and exit reports maintain
 * a list of overlapped zones with counts; TryStoreInBestZone searches that list by reference point
 * and passes its choice to StoreInZone. OnUpdate, the grab event and the last exit lead the other
 * way, through ReleaseFromDrawer. OnCreate has to come first, because it captures the parent, body
 * flags and colliders that the later steps rely on. While isHeld_ is set, no zone is added and
 * nothing is stored.
 */
#include "game/DrawerStorableItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/xr/XRGrabInteractable.h"
#include "game/DrawerStorageZone.h"

#include <algorithm>

namespace bl {
namespace {

/// On the object, else on its nearest ancestor, else on the first descendant that has one.
template <class T> T* FindInHierarchy(const GameObject& object) {
    if (T* found = object.GetComponentInParent<T>())
        return found;
    return object.GetComponentInChildren<T>();
}

} // namespace

DrawerStorableItem::DrawerStorableItem() {
    // Items rarely overlap more than a few zones: tracking then allocates nothing per step.
    overlaps_.reserve(4);
}

void DrawerStorableItem::OnCreate() {
    GameObject& object = GetGameObject();
    originalParent_ = GetTransform().Parent();
    attachedRigidbody_ = FindInHierarchy<Rigidbody>(object);
    grabInteractable_ = FindInHierarchy<XRGrabInteractable>(object);

    std::vector<Collider*> colliders;
    object.GetComponentsInChildren(colliders, true);
    childColliders_.assign(colliders.begin(), colliders.end());

    if (XRGrabInteractable* grab = grabInteractable_.Get()) {
        hasGrabInteractable_ = true;
        // The old value must be read before the next line overwrites it; OnDisable writes it back.
        originalRetainTransformParent_ = grab->retainTransformParent;
        grab->retainTransformParent = false;
    }
    if (const Rigidbody* body = attachedRigidbody_.Get()) {
        originalIsKinematic_ = body->IsKinematic();
        originalUseGravity_ = body->UseGravity();
    }
    // Both checks only log, and the component keeps running. Without a body GetReferencePoint
    // falls back to the collider boxes, and without colliders as well to the transform's position.
    if (childColliders_.empty())
        Log::Error(
            "DrawerStorableItem on '" + object.Name() +
                "' could not find a Collider on this object or any child. Add a Collider to the item or one "
                "of its child mesh objects so the drawer storage trigger can detect it.",
            this);
    if (!attachedRigidbody_)
        Log::Error(
            "DrawerStorableItem on '" + object.Name() +
                "' could not find a Rigidbody on this object, a parent, or a child. Trigger-based drawer "
                "storage needs the item hierarchy to include a Rigidbody.",
            this);
}

// Relies on OnCreate having found the interactable. An item without one gets no grab events, so
// isHeld_ stays false and only zones decide whether it is stored.
void DrawerStorableItem::OnEnable() {
    if (XRGrabInteractable* grab = grabInteractable_.Get()) {
        grab->selectEntered.Add(this, &DrawerStorableItem::OnSelectEntered);
        grab->selectExited.Add(this, &DrawerStorableItem::OnSelectExited);
    }
}

void DrawerStorableItem::OnDisable() {
    if (XRGrabInteractable* grab = grabInteractable_.Get()) {
        grab->selectEntered.Remove(this, &DrawerStorableItem::OnSelectEntered);
        grab->selectExited.Remove(this, &DrawerStorableItem::OnSelectExited);
        grab->retainTransformParent = originalRetainTransformParent_;
    }
}

DrawerStorageZone* DrawerStorableItem::ActiveZone() const {
    return activeZone_.Get();
}

void DrawerStorableItem::OnUpdate(const Clock& /*clock*/) {
    // Most items lie about in no zone: they cost this test, not a lookup of their zone.
    if (isHeld_ || (!isStored_ && activeZone_.Id() == ObjectId{}))
        return;
    DrawerStorageZone* zone = activeZone_.Get();
    if (!zone) {
        // The zone was destroyed while the item was stored: the item must not stay weightless.
        if (isStored_)
            ReleaseFromDrawer();
        return;
    }
    if (zone->ContainsWorldPoint(GetReferencePoint()))
        return;
    // The release comes first so that an item no other zone contains ends up loose, with its
    // parent and flags restored. If it slid from zone A into an overlapping zone B, the retry
    // finds B and stores it there within the same update.
    ReleaseFromDrawer();
    TryStoreInBestZone();
}

void DrawerStorableItem::OnTriggerEnter(Collider& other) {
    RegisterZoneOverlap(other, false);
}

// Stay reports matter after a grab: the grab emptied the list, and an item let go inside a drawer
// may get no new enter report.
void DrawerStorableItem::OnTriggerStay(Collider& other) {
    RegisterZoneOverlap(other, true);
}

void DrawerStorableItem::OnTriggerExit(Collider& other) {
    UnregisterZoneOverlap(other);
}

// The returned pointer points into overlaps_, so it is valid only until the next insertion or
// removal there.
DrawerStorableItem::ZoneOverlap* DrawerStorableItem::FindOverlap(const DrawerStorageZone& zone) {
    for (ZoneOverlap& entry : overlaps_)
        if (entry.zone.Get() == &zone)
            return &entry;
    return nullptr;
}

int DrawerStorableItem::OverlapCount(const DrawerStorageZone& zone) const {
    for (const ZoneOverlap& entry : overlaps_)
        if (entry.zone.Get() == &zone)
            return entry.count;
    return 0;
}

void DrawerStorableItem::RegisterZoneOverlap(Collider& other, bool onlyEnsureTracked) {
    if (isHeld_)
        return;
    DrawerStorageZone* zone = other.GetGameObject().GetComponentInParent<DrawerStorageZone>();
    if (!zone)
        return;
    // Counts are per collider pair, not per zone. When two of the item's colliders enter one
    // trigger, the first report adds the zone with 1 and the second raises it to 2; the zone is
    // forgotten only after two exits.
    if (ZoneOverlap* entry = FindOverlap(*zone)) {
        // A keep-overlapping report never changes a count; it only re-tracks a forgotten zone.
        if (!onlyEnsureTracked)
            ++entry->count;
    } else {
        overlaps_.push_back({zone, 1});
    }
    // Tried on stay reports too, because overlap alone is not enough: an item touching the zone
    // with its edge is stored only once its reference point has moved inside.
    TryStoreInBestZone();
}

void DrawerStorableItem::UnregisterZoneOverlap(Collider& other) {
    DrawerStorageZone* zone = other.GetGameObject().GetComponentInParent<DrawerStorageZone>();
    if (!zone)
        return;
    ZoneOverlap* entry = FindOverlap(*zone);
    if (!entry)
        return;
    // Erasing keeps the order of the remaining entries, which TryStoreInBestZone reads as age. The
    // entry pointer must not be used after this.
    if (--entry->count <= 0)
        overlaps_.erase(overlaps_.begin() + (entry - overlaps_.data()));
    // Losing a zone other than the active one changes nothing. For the active one, a remaining
    // overlap or another tracked zone may still contain the point; only when none does is the item
    // let go.
    if (zone == activeZone_.Get() && !isHeld_ && !TryStoreInBestZone())
        ReleaseFromDrawer();
}

bool DrawerStorableItem::TryStoreInBestZone() {
    const Vector3 point = GetReferencePoint();
    // Walks from newest to oldest: with A then B tracked and both containing the point, B is tried
    // first and wins. Testing before the decrement ends the loop at index 0 and handles an empty
    // list, although the index is unsigned.
    for (std::size_t i = overlaps_.size(); i-- > 0;) {
        DrawerStorageZone* zone = overlaps_[i].zone.Get();
        if (zone && zone->ContainsWorldPoint(point)) {
            StoreInZone(zone);
            return true;
        }
    }
    return false;
}

// May run again for an item already stored, as each stay report can lead here. The original flags
// are therefore not captured at this point: a second call would record the stored state as the
// original one.
void DrawerStorableItem::StoreInZone(DrawerStorageZone* zone) {
    if (!zone)
        return;
    activeZone_ = zone;
    isStored_ = true;
    GetTransform().SetParent(&zone->ContentParent(), true);
    if (Rigidbody* body = attachedRigidbody_.Get()) {
        if (makeKinematicWhileStored)
            body->SetKinematic(true);
        if (disableGravityWhileStored)
            body->SetUseGravity(false);
    }
}

void DrawerStorableItem::ReleaseFromDrawer() {
    // Grabbing a loose item ends here, leaving its parent and flags alone. Both conditions are
    // needed: after the zone is destroyed the reference is empty but isStored_ is still true, and
    // the item must be released.
    if (!isStored_ && !activeZone_)
        return;
    activeZone_.Reset();
    isStored_ = false;
    Transform* parent = detachParent ? detachParent.Get() : originalParent_.Get();
    GetTransform().SetParent(parent, true);
    if (Rigidbody* body = attachedRigidbody_.Get()) {
        // Back to the flags of creation, not to those just before storing.
        if (makeKinematicWhileStored)
            body->SetKinematic(originalIsKinematic_);
        if (disableGravityWhileStored)
            body->SetUseGravity(originalUseGravity_);
    }
}

Vector3 DrawerStorableItem::GetReferencePoint() const {
    if (const Rigidbody* body = attachedRigidbody_.Get())
        return body->WorldCenterOfMass();
    bool any = false;
    Bounds bounds;
    for (const Ref<Collider>& ref : childColliders_) {
        const Collider* collider = ref.Get();
        if (!collider)
            continue;
        // The first box replaces the default one instead of being merged with it, so the default
        // box cannot shift the centre.
        if (any) {
            bounds.Encapsulate(collider->WorldBounds());
        } else {
            bounds = collider->WorldBounds();
            any = true;
        }
    }
    return any ? bounds.center : GetTransform().Position();
}

void DrawerStorableItem::OnSelectEntered(const SelectEnterEventArgs&) {
    // Set before anything else so that trigger reports are ignored from here on. The list is
    // cleared because enters are skipped during the hold while exits are still handled, which
    // would make kept counts drift.
    isHeld_ = true;
    ReleaseFromDrawer();
    overlaps_.clear();
}

// Nothing is stored here; letting go only allows tracking again, and the next enter or stay report
// does the storing.
void DrawerStorableItem::OnSelectExited(const SelectExitEventArgs&) {
    isHeld_ = false;
}

void DrawerStorableItem::Reflect(TypeBuilder<DrawerStorableItem>& type) {
    type.Field("detachParent", &DrawerStorableItem::detachParent, {.group = "Detach Target"})
        .Field("makeKinematicWhileStored", &DrawerStorableItem::makeKinematicWhileStored,
               {.group = "Stored Physics"})
        .Field("disableGravityWhileStored", &DrawerStorableItem::disableGravityWhileStored,
               {.group = "Stored Physics"})
        .State("IsStored", &DrawerStorableItem::IsStored)
        .State("ActiveZone", &DrawerStorableItem::ActiveZone)
        .SinglePerObject();
}

} // namespace bl

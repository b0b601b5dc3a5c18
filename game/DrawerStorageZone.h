#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace bl {

class Collider;

/// Marks the inside of a drawer: the collider on this object (a trigger) is the volume that
/// decides "inside", and `contentParent` is where stored items are parented. Items carrying a
/// DrawerStorableItem store themselves in it.
class DrawerStorageZone : public Component {
public:
    /// = none: this zone's own transform. Parent of stored items (normally the drawer's moving part).
    Ref<Transform> contentParent;

    /// `contentParent` when set, else the zone's own transform.
    Transform& ContentParent() const;
    /// The volume that decides "inside": the collider taken at creation; when none, the collider on
    /// this object now (kept from then on). Nullptr without one.
    Collider* ZoneCollider();
    /// Whether a world point lies inside the zone collider or within 1 cm of its surface. False
    /// without a collider.
    bool ContainsWorldPoint(const Vector3& worldPoint);

    /// After the tuning values were edited: makes the own collider a trigger and takes it.
    void OnValidate();

    void OnCreate() override;

    static void Reflect(TypeBuilder<DrawerStorageZone>& type);

private:
    Ref<Collider> zoneCollider_;
};

} // namespace bl

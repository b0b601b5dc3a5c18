#pragma once
#include "engine/core/Transform.h"
#include "engine/physics/BodyAssembly.h"

namespace bl::physics {

/// Learns of changes where they are written and brings the Bullet world up to date with only
/// those: it listens to the transforms of the objects with registered colliders or bodies (a
/// transform tells it once when it or an ancestor is written), and colliders' setters tell it of
/// shape and trigger changes. A sync then costs the changes, not the number of colliders.
///
/// Plain writes to public fields cannot be heard: those of a collider added since the last step
/// are compared at every sync (code often sets a new collider's size right after adding it), and
/// every collider's and body's fields are compared once per fixed step (Sweep).
class ChangeTracker final : public Transform::ChangeListener {
public:
    ChangeTracker(PhysicsState& state, BodyAssembly& assembly) : state_(state), assembly_(assembly) {}

    void WorldPoseChanged(Transform& transform, int watch) override;

    /// Starts and stops listening to a registered collider's or body's transform.
    void WatchCollider(int colliderSlot);
    void UnwatchCollider(int colliderSlot);
    void WatchBody(int body);
    void UnwatchBody(int body);

    /// A collider's shape values or trigger flag were set: synced at the next sync.
    void ColliderChanged(int colliderSlot);

    /// Applies what changed since the last sync: moved transforms (bodies first, then colliders),
    /// changed and fresh colliders, then the bodies to rebuild. Allocates nothing unless a shape
    /// must be rebuilt.
    void Sync();
    /// Whether a collider's fields differ from those it was built with (plain field writes).
    bool FieldsDiffer(int colliderSlot) const {
        const ColliderRecord& record = state_.colliders[colliderSlot];
        return record.collider->isTrigger != record.trigger || !record.key.Matches(*record.collider);
    }
    /// Brings one collider's role, shape and pose up to date with its object.
    void SyncCollider(int colliderSlot);
    /// After a step: moves the objects of the dynamic bodies that moved (awake ones) and reads
    /// back what rides on them.
    void WriteBack();

private:
    int Watch(Transform& transform);
    void Unwatch(int watch);
    void SyncBody(int body);

    PhysicsState& state_;
    BodyAssembly& assembly_;
};

} // namespace bl::physics

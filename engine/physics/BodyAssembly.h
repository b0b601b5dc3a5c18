#pragma once
#include "engine/physics/PhysicsState.h"

namespace bl::physics {

/// Gives each registered collider its role in the Bullet world (a solid part of a body's shape, a
/// trigger riding on a body, or a static volume) and builds each body from its solid parts:
/// centre of mass, compound or single convex shape, mass properties and flags.
class BodyAssembly {
public:
    explicit BodyAssembly(PhysicsState& state) : state_(state) {}

    /// Slot of the body a collider belongs to (registered here, on its object or the nearest
    /// ancestor with one), or -1.
    int FindBody(const Collider& collider) const;

    /// Gives a registered collider its role under `body` (-1: static) and builds its shape.
    void Attach(int colliderSlot, int body);
    /// Takes a collider out of its role (its body is then rebuilt).
    void Detach(int colliderSlot);
    /// A collider registered as its own object's rigid body is being enabled (the body comes
    /// later in the same activation, as in most scene files) waits for that body instead of
    /// entering the Bullet world as a static volume and leaving it again at once: Bullet's pair
    /// cache walks every pair of the world at each removal, which made loading a scene of many
    /// items quadratic. It does so only when no body's bounds touch it (so that no Bullet pair
    /// would have been made, nor any body woken) and leaves the broadphase as the brief static
    /// volume would have: the same proxy ids taken, the same tidying of pairs at the next step.
    /// Returns whether it waits.
    bool AwaitBody(int colliderSlot);
    /// Gives the colliders still waiting (their body did not come) their role as static volumes.
    void SettleAwaiting();

    /// Reads a collider's world pose into its record; returns the lossy scale.
    Vector3 ReadPose(ColliderRecord& record) const;
    void ReadBodyPose(BodyRecord& record) const;
    static btTransform ColliderFrame(const ColliderRecord& record);
    /// The body's frame: its centre of mass, turned as its object.
    static btTransform BodyFrame(const BodyRecord& record);
    /// Where the Bullet body stands for the object's pose.
    static btTransform RigidFrame(const BodyRecord& record) { return BodyFrame(record) * record.offset; }

    /// Puts a static or trigger collider's own object into the Bullet world.
    void AddObject(ColliderRecord& record, int colliderSlot);
    void AddBodyToWorld(BodyRecord& record);
    void RemoveBodyFromWorld(BodyRecord& record);

    /// Queues a body for rebuilding (its parts or their places changed).
    void MarkDirty(int body);
    /// Rebuilds the queued bodies and lets go of the shapes they no longer use.
    void FlushDirtyBodies();
    void RebuildBody(int body);

    /// Applies the component's mass, kinematic, gravity and detection values when they changed.
    void ApplyBodyState(int body);
    /// Whether the component's mass, kinematic, gravity or detection value differs from the body's.
    static bool BodyStateDiffers(const BodyRecord& record) {
        const Rigidbody& component = *record.body;
        return component.EffectiveMass() != record.mass || component.isKinematic != record.kinematic ||
               component.useGravity != record.gravity || component.collisionDetectionMode != record.detection;
    }
    /// Gives a dynamic body the component's velocities.
    void ApplyVelocity(BodyRecord& record);
    /// Wakes the sleeping bodies whose bounds touch the box (a static volume moved or went).
    void WakeBodiesTouching(const btVector3& min, const btVector3& max);

private:
    void ConfigureRigid(BodyRecord& record);
    /// Rebuilds the broadphase's tree of moving boxes when it has grown by an eighth since the last time.
    void KeepTreeBalanced();

    PhysicsState& state_;
};

} // namespace bl::physics

#pragma once
#include "engine/core/Math.h"
#include "engine/core/WorldSystem.h"
#include "engine/physics/Physics.h"

#include <memory>
#include <span>

namespace bl {

class Collider;
class Rigidbody;
namespace physics {
struct PhysicsInternals;
}

/// A world's physics simulation (reached through world.System<PhysicsSystem>()).
/// Colliders and bodies register themselves while enabled on active objects. Each fixed step it
/// brings the simulation up to date with the objects, steps it, moves the dynamic bodies' objects,
/// then delivers trigger and collision reports: to the components of each collider's object and,
/// when different, to those of the object of the body the collider belongs to.
///
/// When a collider stops taking part (disabled, destroyed, its object deactivated or destroyed),
/// its ongoing overlaps and contacts end at once with exit reports: to the other side always, and
/// to the collider's own side when its object stays active (a disabled or removed collider's object
/// still hears that its contacts ended; an object being deactivated or destroyed hears nothing
/// more). When a body stops, its colliders stay on as static ones (their pairs with other static
/// colliders then end at the next step), unless their object is going too.
///
/// Reports go to enabled components only. They are collected after the step and delivered after,
/// so hooks may destroy, disable or move anything.
class PhysicsSystem : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::Physics;
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    /// Steps the simulation by `fixedDeltaTime` seconds and delivers the reports.
    void FixedStep(float fixedDeltaTime) override;

    /// Brings the simulation up to date with what changed since the last sync: moved transforms,
    /// shapes and trigger flags set through the colliders' setters, colliders added since the
    /// last step. Queries call it; its cost is the number of changes, not of colliders.
    void SyncTransforms();

    /// The queries behind Physics (see there); each brings the simulation up to date first. A query
    /// costs the broadphase walk and the exact tests of its candidates.
    bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask);
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 LayerMask mask, QueryTriggerInteraction queryTriggers);
    void RaycastFan(const Vector3& origin, std::span<const Vector3> unitDirections, std::span<const float> lengths,
                    std::span<RaycastHit> hits, LayerMask mask, QueryTriggerInteraction queryTriggers);
    int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                      QueryTriggerInteraction queryTriggers);
    void OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, LayerMask mask,
                       QueryTriggerInteraction queryTriggers);

    /// Whether UseGlobal queries see trigger volumes. Default true.
    bool QueriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool value) { queriesHitTriggers_ = value; }
    /// Metres per second squared. Default (0, -9.81, 0).
    Vector3 Gravity() const { return gravity_; }
    void SetGravity(const Vector3& gravity);

    /// Number of registered colliders and bodies.
    int ColliderCount() const;
    int BodyCount() const;

    // Registration, called by the components.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    /// A body's flags, mass or velocity changed: apply before the next step or query.
    void BodyChanged(Rigidbody& body);
    /// A force waits for the body's next step.
    void ForceAdded(Rigidbody& body);
    /// A collider's trigger flag or shape values changed (applied at the next sync).
    void ColliderChanged(Collider& collider);
    /// The body a registered collider belongs to, or nullptr when it is static.
    Rigidbody* BodyOf(const Collider& collider) const;
    /// A registered body's centre of mass relative to its object (local space), with its
    /// colliders' current shapes and places. Allocates nothing unless a part changed shape.
    Vector3 CenterOfMassOf(const Rigidbody& body);
    /// Whether the simulation has put a registered dynamic body to rest (it then moves its
    /// object no more until something wakes it).
    bool IsSleeping(const Rigidbody& body) const;
    /// Wakes a registered body.
    void WakeUp(Rigidbody& body);
    /// Whether bodies at rest among only resting things may leave the step's walks over the
    /// bodies until something could wake them (default true). Off, every step walks every body,
    /// with the same results.
    void SetParking(bool enabled);
    /// The bodies out of the step's walks now.
    int ParkedBodyCount() const;
    /// Closest point on a registered mesh collider through its acceleration structure; false when
    /// the collider has none (the caller then walks the triangles).
    bool MeshClosestPoint(const Collider& collider, const Vector3& worldPoint, Vector3& out);

private:
    /// Ends a collider's part in the simulation at once, with exit reports (see the class).
    void RemoveColliderAt(int slot, bool selfHears);
    /// Once per fixed step: removes what was destroyed and compares the fields that plain writes
    /// may have changed.
    void SweepForStep();
    bool QueryHitsTriggers(QueryTriggerInteraction queryTriggers) const;

    std::unique_ptr<physics::PhysicsInternals> internals_;
    bool queriesHitTriggers_ = true;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
};

} // namespace bl

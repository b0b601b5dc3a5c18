#pragma once
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace bl {

class Rigidbody;
class PhysicsSystem;
namespace physics {
class PhysicsState;
class BodyAssembly;
class ChangeTracker;
class ContactReporter;
class PhysicsQueries;
} // namespace physics

/// The kind of volume a collider describes; the physics world builds its collision shape from it.
enum class ColliderShape { Box, Sphere, Capsule, Mesh };

/// A collision volume on an object, in the object's local space. Abstract: add a BoxCollider,
/// SphereCollider, CapsuleCollider or MeshCollider. It takes part in physics while enabled on an
/// object active in the hierarchy; its layer is its object's layer. A collider on the object of a
/// Rigidbody, or below it, belongs to that body; every other collider is static.
class Collider : public Component {
public:
    /// Trigger volumes report overlaps and never push anything. Default false.
    bool isTrigger = false;

    bool IsTrigger() const { return isTrigger; }
    /// Makes the collider a trigger volume or a solid one; the next query sees it. (A plain write
    /// to `isTrigger` takes effect as a shape field's does, see ShapeChanged.)
    void SetTrigger(bool trigger);

    /// World-space axis-aligned box around the volume at the object's current pose.
    virtual Bounds WorldBounds() const;
    /// The point of the volume closest to `worldPoint`, at the object's current pose: the point
    /// itself when inside. A mesh has no inside: its answer is the closest point of its triangles.
    virtual Vector3 ClosestPoint(const Vector3& worldPoint) const;
    /// The enabled rigid body on the collider's object or on its nearest ancestor that has one, or
    /// nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;

    virtual ColliderShape Shape() const = 0;
    /// Box around the volume in the object's local space (scale not applied).
    virtual Bounds LocalBounds() const = 0;
    /// Tells the physics world that the shape's values changed, so that the next query sees them.
    /// The setters of the concrete types call it; a plain write to a public field is seen when the
    /// collider was added since the last physics step, and otherwise at the next step. A mesh needs
    /// this after its lists were edited in place.
    void ShapeChanged();
    std::uint32_t ShapeVersion() const { return shapeVersion_; }

    /// The physics world the collider is registered with (enabled on an active object), or nullptr.
    PhysicsSystem* RegisteredWorld() const { return physicsSystem_; }

    void OnEnable() override;
    void OnDisable() override;

    /// Declares the fields every collider type shares (for the concrete types' Reflect).
    template <class T> static void ReflectCommon(TypeBuilder<T>& type) {
        type.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
    }
    static void Reflect(TypeBuilder<Collider>& type) { ReflectCommon(type); }

private:
    friend class PhysicsSystem;
    friend class physics::PhysicsState;
    friend class physics::BodyAssembly;
    friend class physics::ChangeTracker;
    friend class physics::ContactReporter;
    friend class physics::PhysicsQueries;
    /// The physics world it is registered with and its slot there, while registered.
    PhysicsSystem* physicsSystem_ = nullptr;
    int physicsSlot_ = -1;
    std::uint32_t shapeVersion_ = 0;
};

} // namespace bl

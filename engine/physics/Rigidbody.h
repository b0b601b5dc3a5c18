#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace bl {

class PhysicsSystem;
namespace physics {
class PhysicsState;
class BodyAssembly;
class ChangeTracker;
} // namespace physics

/// How AddForce applies its vector: Force (newtons, over the next physics step, mass applies),
/// Acceleration (m/s², over the next step, mass ignored), Impulse (N·s, at once, mass applies),
/// VelocityChange (m/s, at once, mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
/// Discrete tests overlaps at the end of each step; Continuous also sweeps a fast body so that it
/// does not pass through thin colliders (a body made of one box, sphere or capsule; a body of
/// several colliders is tested discretely).
enum class CollisionDetectionMode { Discrete, Continuous };

/// Gives its object mass and motion. The colliders on its object and below it form its shape.
/// A dynamic body moves its object after each physics step; a kinematic body follows its object
/// and pushes dynamic bodies out of the way. Every setter, and every change to the public fields,
/// takes effect at once (before the next step or query).
class Rigidbody : public Component {
public:
    /// Kilograms; values below 1e-3 count as 1e-3. Default 1.
    float mass = 1.0f;
    /// Gravity pulls the body (dynamic bodies only). Default true.
    bool useGravity = true;
    /// Moved by its object instead of by the simulation. Default false.
    bool isKinematic = false;
    /// Default Discrete.
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    /// Metres per second, world space.
    Vector3 LinearVelocity() const { return linearVelocity_; }
    void SetLinearVelocity(const Vector3& velocity);
    /// Radians per second about world axes.
    Vector3 AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const Vector3& velocity);

    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    bool IsKinematic() const { return isKinematic; }
    /// Making a body kinematic stops it; it then follows its object.
    void SetKinematic(bool value);
    float Mass() const { return mass; }
    void SetMass(float value);
    CollisionDetectionMode GetCollisionDetectionMode() const { return collisionDetectionMode; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    /// Centre of mass relative to the object, in its local space: the volume-weighted centre of
    /// the body's solid colliders (triggers do not count), the object's origin without any.
    Vector3 CenterOfMass() const;
    /// The centre of mass in world space.
    Vector3 WorldCenterOfMass() const;
    /// The mass the simulation uses: `mass`, at least 1e-3 kg.
    float EffectiveMass() const { return std::max(mass, 1e-3f); }

    /// Whether the simulation has put this dynamic body to rest: below 0.05 m/s and 0.05 rad/s for
    /// two seconds. A sleeping body leaves its object alone until a force, a velocity, a move of
    /// its object, a touching body or a change of a static volume under it wakes it.
    bool IsSleeping() const;
    /// Wakes the body if it sleeps.
    void WakeUp();

    /// Applies `force` through the centre of mass (see ForceMode). Ignored on kinematic bodies.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& type);

private:
    friend class PhysicsSystem;
    friend class physics::PhysicsState;
    friend class physics::BodyAssembly;
    friend class physics::ChangeTracker;
    /// The physics world it is registered with and its slot there, while registered.
    PhysicsSystem* physicsSystem_ = nullptr;
    int physicsSlot_ = -1;
    Vector3 linearVelocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    /// Force accumulated for the next step, newtons.
    Vector3 pendingForce_{0.0f};
};

} // namespace bl

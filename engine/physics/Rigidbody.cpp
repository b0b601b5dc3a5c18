/*
 * Holds a body's motion state and settings and keeps the physics system in step with them. Each
 * setter stores its value first and then, if physicsSystem_ is set, reports the change through
 * BodyChanged. Without a physics system the values are still stored, and queries fall back to a
 * local answer. Enabling the component adds the body to the world's PhysicsSystem, and disabling
 * it removes the body.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BodyLookup.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/ShapeGeometry.h"

namespace bl {

void Rigidbody::SetLinearVelocity(const Vector3& velocity) {
    linearVelocity_ = velocity;
    if (physicsSystem_)
        physicsSystem_->BodyChanged(*this);
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    angularVelocity_ = velocity;
    if (physicsSystem_)
        physicsSystem_->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity = value;
    if (physicsSystem_)
        physicsSystem_->BodyChanged(*this);
}

void Rigidbody::SetKinematic(bool value) {
    isKinematic = value;
    if (physicsSystem_)
        physicsSystem_->BodyChanged(*this);
}

void Rigidbody::SetMass(float value) {
    mass = value;
    if (physicsSystem_)
        physicsSystem_->BodyChanged(*this);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    collisionDetectionMode = mode;
    if (physicsSystem_)
        physicsSystem_->BodyChanged(*this);
}

// A body with no physics system counts as awake.
bool Rigidbody::IsSleeping() const {
    return physicsSystem_ && physicsSystem_->IsSleeping(*this);
}

void Rigidbody::WakeUp() {
    if (physicsSystem_)
        physicsSystem_->WakeUp(*this);
}

Vector3 Rigidbody::CenterOfMass() const {
    if (physicsSystem_)
        return physicsSystem_->CenterOfMassOf(*this);
    // Not simulated: weigh the solid colliders that would belong to this body.
    std::vector<Collider*> colliders;
    GetGameObject().GetComponentsInChildren(colliders);
    const Matrix4 toLocal = GetTransform().WorldToLocalMatrix();
    Vector3 sum(0.0f);
    float volume = 0.0f;
    // Builds a volume-weighted mean in this body's local space: volumes 1 at x = 0 and 3 at x = 4
    // give 12 / 4 = 3.
    for (Collider* collider : colliders) {
        // The nearest body above, enabled or not, owns the collider.
        const Rigidbody* owner = physics::FindBodyAbove(
            collider->GetTransform(), [](const Rigidbody& body) { return !body.IsDestroyed(); });
        // Child objects can have their own Rigidbody, so the ownership test keeps their colliders
        // out of this sum.
        if (collider->isTrigger || !collider->Enabled() || owner != this)
            continue;
        ShapeGeometry g = ShapeGeometry::Of(*collider);
        Vector3 center = collider->Shape() == ColliderShape::Mesh ? collider->WorldBounds().center : g.center;
        // Meshes get zero weight, so they never shift the result.
        float v = collider->Shape() == ColliderShape::Mesh ? 0.0f : g.Volume();
        sum += Vector3(toLocal * Vector4(center, 1.0f)) * v;
        volume += v;
    }
    // With no weighted collider the local origin is returned, which also avoids dividing by zero.
    return volume > 0.0f ? sum / volume : Vector3(0.0f);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    return GetTransform().TransformPoint(CenterOfMass());
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic)
        return;
    switch (mode) {
    case ForceMode::Force:
        pendingForce_ += force;
        break;
    case ForceMode::Acceleration:
        // Scaled by mass so it can share the force accumulator: acceleration 2 at effective mass 3
        // adds 6.
        pendingForce_ += force * EffectiveMass();
        break;
    case ForceMode::Impulse:
        // Impulses change velocity at once, 6 at effective mass 3 adding 2. They return early
        // because SetLinearVelocity already notifies the physics system, and ForceAdded is for
        // pending force.
        SetLinearVelocity(linearVelocity_ + force / EffectiveMass());
        return;
    case ForceMode::VelocityChange:
        SetLinearVelocity(linearVelocity_ + force);
        return;
    }
    if (physicsSystem_)
        physicsSystem_->ForceAdded(*this);
}

void Rigidbody::OnEnable() {
    GetWorld().System<PhysicsSystem>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (physicsSystem_)
        physicsSystem_->RemoveBody(*this);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& type) {
    // Binds the data members themselves, so writes through these pointers do not run the setters.
    type.Field("mass", &Rigidbody::mass, {.tooltip = "Kilograms", .limit = FieldLimit::Min(0)})
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .EnumField("collisionDetectionMode", &Rigidbody::collisionDetectionMode,
                   {{"Discrete", static_cast<int>(CollisionDetectionMode::Discrete)},
                    {"Continuous", static_cast<int>(CollisionDetectionMode::Continuous)}})
        .SinglePerObject();
}

} // namespace bl

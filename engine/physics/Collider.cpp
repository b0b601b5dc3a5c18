/*
 * Collider answers geometry questions from its current values, whether registered or not, and
 * passes enabling, disabling and changed values on to the physics world.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BodyLookup.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeGeometry.h"

namespace bl {

void Collider::SetTrigger(bool trigger) {
    if (isTrigger == trigger)
        return;
    isTrigger = trigger;
    if (physicsSystem_)
        physicsSystem_->ColliderChanged(*this);
}

Bounds Collider::WorldBounds() const {
    return ShapeGeometry::Of(*this).WorldBounds();
}

Vector3 Collider::ClosestPoint(const Vector3& worldPoint) const {
    return ShapeGeometry::Of(*this).ClosestPoint(worldPoint);
}

void Collider::ShapeChanged() {
    ++shapeVersion_;
    if (physicsSystem_)
        physicsSystem_->ColliderChanged(*this);
}

// While registered, the physics world's own record answers. Otherwise the ancestors are searched,
// and a destroyed or disabled body is passed over in favour of one further up.
Rigidbody* Collider::AttachedRigidbody() const {
    if (physicsSystem_)
        return physicsSystem_->BodyOf(*this);
    return physics::FindBodyAbove(
        GetTransform(), [](const Rigidbody& body) { return !body.IsDestroyed() && body.Enabled(); });
}

void Collider::OnEnable() {
    GetWorld().System<PhysicsSystem>().AddCollider(*this);
}

void Collider::OnDisable() {
    // Does nothing for a collider that is not registered.
    if (physicsSystem_)
        physicsSystem_->RemoveCollider(*this);
}

} // namespace bl

#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BodyLookup.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeGeometry.h"

namespace bl {

void Collider::SetTrigger(bool trigger) {
    if (isTrigger == trigger)
        return;
    isTrigger = trigger;
    if (physicsWorld_)
        physicsWorld_->ColliderChanged(*this);
}

Bounds Collider::WorldBounds() const {
    return ShapeGeometry::Of(*this).WorldBounds();
}

Vector3 Collider::ClosestPoint(const Vector3& worldPoint) const {
    return ShapeGeometry::Of(*this).ClosestPoint(worldPoint);
}

void Collider::ShapeChanged() {
    ++shapeVersion_;
    if (physicsWorld_)
        physicsWorld_->ColliderChanged(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (physicsWorld_)
        return physicsWorld_->BodyOf(*this);
    return physics::FindBodyAbove(
        GetTransform(), [](const Rigidbody& body) { return !body.IsDestroyed() && body.Enabled(); });
}

void Collider::OnEnable() {
    GetWorld().System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (physicsWorld_)
        physicsWorld_->RemoveCollider(*this);
}

} // namespace bl

#include "engine/physics/PhysicsState.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/PhysicsSystem.h"

namespace bl::physics {

PhysicsState::PhysicsState(PhysicsSystem& world_) : owner(world_) {
    // Static volumes sleep and are moved by the sync, which updates their bounds itself.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBullet(gravity));
    movedWatches.reserve(64);
    changedColliders.reserve(16);
    freshColliders.reserve(64);
    dirtyBodies.reserve(16);
    rayStack.reserve(128);
}

PhysicsState::~PhysicsState() {
    // Bullet's world touches its objects when it goes, so take them out first.
    for (ColliderRecord& record : colliders) {
        if (record.object)
            world.removeCollisionObject(record.object.get());
        if (record.collider) {
            record.collider->physicsSystem_ = nullptr;
            record.collider->physicsSlot_ = -1;
        }
    }
    for (BodyRecord& record : bodies) {
        if (record.rigid && record.inWorld)
            world.removeRigidBody(record.rigid.get());
        if (record.body) {
            record.body->physicsSystem_ = nullptr;
            record.body->physicsSlot_ = -1;
        }
    }
    for (TransformWatch& watch : watches)
        if (watch.transform)
            watch.transform->SetChangeListener(nullptr);
}

bool PhysicsState::Registered(const Collider* collider, int slot) const {
    return collider && collider->physicsSystem_ == &owner && collider->physicsSlot_ == slot;
}

Rigidbody* PhysicsState::RigidbodyOf(int colliderSlot) const {
    const int body = colliders[colliderSlot].body;
    return body >= 0 ? bodies[body].body : nullptr;
}

GameObject* PhysicsState::BodyObjectOf(int colliderSlot) const {
    Rigidbody* body = RigidbodyOf(colliderSlot);
    return body ? &body->GetGameObject() : nullptr;
}

bool PhysicsState::IsDynamic(int colliderSlot) const {
    const int body = colliders[colliderSlot].body;
    return body >= 0 && !bodies[body].kinematic;
}

Vector3 PhysicsState::VelocityOf(int colliderSlot) const {
    const int body = colliders[colliderSlot].body;
    if (body < 0)
        return Vector3(0.0f);
    const BodyRecord& record = bodies[body];
    return record.kinematic ? FromBullet(record.rigid->getLinearVelocity()) : record.body->linearVelocity_;
}

Vector3 PhysicsState::ContactVelocityOf(int colliderSlot) const {
    const int body = colliders[colliderSlot].body;
    if (body < 0 || bodies[body].kinematic)
        return VelocityOf(colliderSlot);
    return bodies[body].velocityBeforeStep;
}

} // namespace bl::physics

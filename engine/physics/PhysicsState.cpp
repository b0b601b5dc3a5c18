#include "engine/physics/PhysicsState.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/PhysicsSystem.h"

namespace bl::physics {

PhysicsState::PhysicsState(PhysicsSystem& world_) : owner(world_) {
    // Static volumes sleep and are moved by the sync, which updates their bounds itself.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    filter.world = &world;
    pairCache.broadphase = &broadphase;
    world.setGravity(ToBullet(gravity));
    movedWatches.reserve(64);
    changedColliders.reserve(16);
    freshColliders.reserve(64);
    dirtyBodies.reserve(16);
    rayStack.reserve(128);
}

void PhysicsState::AddStatic(btCollisionObject& object, int group) {
    // As the world adds an object, but not into its list of objects: Bullet walks that list
    // several times a step (bounds, islands, kinematic state), and a static volume, asleep and
    // moved only by the sync, needs none of it. The broadphase, where bodies and queries meet
    // it, is all it takes part in.
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    object.setBroadphaseHandle(
        broadphase.createProxy(lo, hi, object.getCollisionShape()->getShapeType(), &object, group, -1, &dispatcher));
}

void PhysicsState::RemoveObject(btCollisionObject& object) {
    if (object.getWorldArrayIndex() >= 0) {
        world.removeCollisionObject(&object);
        return;
    }
    if (btBroadphaseProxy* proxy = object.getBroadphaseHandle()) {
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
        broadphase.destroyProxy(proxy, &dispatcher);
        object.setBroadphaseHandle(nullptr);
    }
}

PhysicsState::~PhysicsState() {
    // Bullet's world touches its objects when it goes, so take them out first.
    for (ColliderRecord& record : colliders) {
        if (record.object)
            RemoveObject(*record.object);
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

const std::vector<int>& PhysicsState::SteppedBodies() {
    if (steppedBodiesVersion_ == bodiesVersion && steppedParkVersion_ == world.ParkVersion())
        return steppedBodies_;
    steppedBodiesVersion_ = bodiesVersion;
    steppedParkVersion_ = world.ParkVersion();
    steppedBodies_.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const BodyRecord& record = bodies[i];
        if (record.body && !(record.inWorld && world.IsParked(*record.rigid)))
            steppedBodies_.push_back(static_cast<int>(i));
    }
    return steppedBodies_;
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
    // A kinematic body's velocity is read from Bullet, since AddBody sets the component's own to
    // zero.
    return record.kinematic ? FromBullet(record.rigid->getLinearVelocity()) : record.body->linearVelocity_;
}

Vector3 PhysicsState::ContactVelocityOf(int colliderSlot) const {
    const int body = colliders[colliderSlot].body;
    if (body < 0 || bodies[body].kinematic)
        return VelocityOf(colliderSlot);
    // FixedStep saves this just before stepping: a ball that lands at (0, -5, 0) and is stopped by
    // the step still gives (0, -5, 0).
    return bodies[body].velocityBeforeStep;
}

} // namespace bl::physics

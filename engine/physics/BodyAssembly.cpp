#include "engine/physics/BodyAssembly.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BodyLookup.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

namespace bl::physics {

namespace {

/// Below these speeds (metres and radians per second) for two seconds a dynamic body falls asleep.
constexpr float SleepLinearSpeed = 0.05f;
constexpr float SleepAngularSpeed = 0.05f;

} // namespace

int BodyAssembly::FindBody(const Collider& collider) const {
    const PhysicsSystem* owner = &state_.owner;
    Rigidbody* body = FindBodyAbove(collider.GetTransform(), [owner](const Rigidbody& candidate) {
        return candidate.physicsSystem_ == owner;
    });
    return body ? body->physicsSlot_ : -1;
}

Vector3 BodyAssembly::ReadPose(ColliderRecord& record) const {
    const Transform& t = *record.transform;
    record.matrix = t.LocalToWorldMatrix();
    record.parent = t.Parent();
    const Vector3 scale = t.LossyScale();
    record.geometry = ShapeGeometry::Of(*record.collider, Vector3(record.matrix[3]), t.Rotation(), scale);
    return scale;
}

void BodyAssembly::ReadBodyPose(BodyRecord& record) const {
    const Transform& t = record.body->GetTransform();
    record.matrix = t.LocalToWorldMatrix();
    record.scale = t.LossyScale();
    record.rotation = t.Rotation();
}

btTransform BodyAssembly::ColliderFrame(const ColliderRecord& record) {
    return Frame(record.geometry.center, record.geometry.rotation);
}

btTransform BodyAssembly::BodyFrame(const BodyRecord& record) {
    // The centre of mass goes through the full matrix, so scale moves it, while the rotation is
    // taken separately because a Bullet frame carries no scale.
    return Frame(Vector3(record.matrix * Vector4(record.centerOfMass, 1.0f)), record.rotation);
}

void BodyAssembly::AddObject(ColliderRecord& record, int colliderSlot) {
    ++state_.structureVersion;
    const bool onBody = record.body >= 0;
    const bool kinematic = onBody && state_.bodies[record.body].kinematic;
    int flags = onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (record.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    record.object->setCollisionFlags(flags);
    record.object->setUserIndex(colliderSlot);
    record.object->setUserIndex2(record.body);
    int group = onBody ? (kinematic ? KinematicGroup : DynamicGroup) : StaticGroup;
    if (record.trigger)
        group |= TriggerGroup;
    if (onBody)
        state_.world.addCollisionObject(record.object.get(), group, -1);
    else
        state_.AddStatic(*record.object, group);
    KeepTreeBalanced();
    // Static volumes sleep so that Bullet leaves their bounds alone; the sync updates them.
    record.object->forceActivationState(onBody ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void BodyAssembly::AddBodyToWorld(BodyRecord& record) {
    ++state_.structureVersion;
    const int group =
        (record.kinematic ? KinematicGroup : DynamicGroup) | (record.solids.empty() ? NoContactGroup : 0);
    state_.world.addRigidBody(record.rigid.get(), group, -1);
    KeepTreeBalanced();
    // Code drives a kinematic body, so it never sleeps; a dynamic one may.
    record.rigid->forceActivationState(record.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    record.rigid->setDeactivationTime(0);
    record.asleep = false;
    for (int slot : record.triggers)
        AddObject(state_.colliders[slot], slot);
    record.inWorld = true;
}

void BodyAssembly::KeepTreeBalanced() {
    // Bullet puts each new box under the one nearest to it and balances its tree only a little
    // per step: items added row by row in one load grow a chain, and each insertion walks all of
    // it. Rebuilding the tree top-down as it grows keeps insertions at the cost of a balanced
    // tree's depth; the game's scenes stay far below the first rebuild.
    btDbvt& tree = state_.broadphase.m_sets[0];
    if (tree.m_leaves < state_.rebalanceAtLeaves)
        return;
    tree.optimizeTopDown(4);
    state_.rebalanceAtLeaves = tree.m_leaves * 2;
}

void BodyAssembly::RemoveBodyFromWorld(BodyRecord& record) {
    if (!record.inWorld)
        return;
    ++state_.structureVersion;
    state_.world.removeRigidBody(record.rigid.get());
    for (int slot : record.triggers)
        state_.world.removeCollisionObject(state_.colliders[slot].object.get());
    record.inWorld = false;
}

void BodyAssembly::ConfigureRigid(BodyRecord& record) {
    ++state_.structureVersion;
    btRigidBody& rigid = *record.rigid;
    btCollisionShape* shape = rigid.getCollisionShape();
    if (record.kinematic) {
        rigid.setMassProps(0, btVector3(0, 0, 0));
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(record.mass, inertia);
        rigid.setMassProps(record.mass, inertia);
    }
    // Mass 0 marks a body static in Bullet; a kinematic body must stay in the moving set.
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (record.kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid.setCollisionFlags(flags);
    rigid.updateInertiaTensor();
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(record.gravity && !record.kinematic ? ToBullet(state_.gravity) : btVector3(0, 0, 0));
    rigid.setSleepingThresholds(SleepLinearSpeed, SleepAngularSpeed);
    if (record.detection == CollisionDetectionMode::Continuous && !record.kinematic) {
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        const btScalar smallest = std::max(btScalar(1e-3), std::min(half.x(), std::min(half.y(), half.z())));
        rigid.setCcdMotionThreshold(smallest);
        rigid.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
        rigid.setCcdMotionThreshold(0);
        rigid.setCcdSweptSphereRadius(0);
    }
    for (int slot : record.triggers)
        state_.colliders[slot].object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

void BodyAssembly::RebuildBody(int body) {
    BodyRecord& record = state_.bodies[body];
    // The body leaves the world before its shape changes, so Bullet holds no pairs or contacts
    // computed from the old one.
    RemoveBodyFromWorld(record);
    ReadBodyPose(record);
    // Centre of mass: the volume-weighted centre of the solid parts, in the object's frame.
    const Matrix4 toLocal = glm::inverse(record.matrix);
    Vector3 weighted(0.0f), plain(0.0f);
    float volume = 0.0f;
    for (int part : record.solids) {
        const ColliderRecord& partRecord = state_.colliders[part];
        const Vector3 center = partRecord.geometry.kind == ColliderShape::Mesh
                                   ? partRecord.collider->WorldBounds().center
                                   : partRecord.geometry.center;
        const Vector3 local(toLocal * Vector4(center, 1.0f));
        const float partVolume = partRecord.geometry.Volume();
        weighted += local * partVolume;
        plain += local;
        volume += partVolume;
    }
    // Parts of volume 1 at x = 0 and volume 3 at x = 4 give 12 / 4 = 3. If no part has volume, the
    // plain average is used instead, here 2; a body without parts keeps its object's origin.
    record.centerOfMass = volume > 0.0f           ? weighted / volume
                          : record.solids.empty() ? Vector3(0.0f)
                                                  : plain / static_cast<float>(record.solids.size());
    const btTransform toBody = BodyFrame(record).inverse();
    record.compound.reset();
    record.offset = btTransform::getIdentity();
    if (record.solids.empty()) {
        record.rigid->setCollisionShape(record.placeholder.get());
    } else if (record.solids.size() == 1 && state_.colliders[record.solids[0]].shape->shape->isConvex()) {
        // A single convex part is the body's shape itself: Bullet sweeps only convex bodies.
        ColliderRecord& part = state_.colliders[record.solids[0]];
        // With this offset RigidFrame works out to the collider's own frame, so the bare shape
        // lands exactly where the collider is.
        record.offset = toBody * ColliderFrame(part);
        record.rigid->setCollisionShape(part.shape->shape.get());
        part.child = 0;
    } else {
        // The first argument turns off the compound's internal bounds tree. Child indices follow
        // the order of the solids list.
        record.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(record.solids.size()));
        for (std::size_t i = 0; i < record.solids.size(); ++i) {
            ColliderRecord& part = state_.colliders[record.solids[i]];
            record.compound->addChildShape(toBody * ColliderFrame(part), part.shape->shape.get());
            part.child = static_cast<int>(i);
        }
        record.rigid->setCollisionShape(record.compound.get());
    }
    ConfigureRigid(record);
    const btTransform frame = RigidFrame(record);
    record.rigid->setWorldTransform(frame);
    // Set along with the world transform so that interpolation does not start from the place the
    // body had before.
    record.rigid->setInterpolationWorldTransform(frame);
    AddBodyToWorld(record);
    record.dirty = false;
}

void BodyAssembly::MarkDirty(int body) {
    BodyRecord& record = state_.bodies[body];
    if (record.dirty)
        return;
    record.dirty = true;
    state_.dirtyBodies.push_back(body);
}

void BodyAssembly::FlushDirtyBodies() {
    // A rebuild never queues another body, but index the list in case a slot repeats.
    for (std::size_t i = 0; i < state_.dirtyBodies.size(); ++i) {
        const int body = state_.dirtyBodies[i];
        BodyRecord& record = state_.bodies[body];
        // Empty slots and bodies being removed are skipped, but their flag is still cleared below;
        // otherwise MarkDirty would ignore the slot from then on.
        if (record.body && record.dirty && !record.leaving)
            RebuildBody(body);
        record.dirty = false;
    }
    state_.dirtyBodies.clear();
    // Only now, with the queued bodies pointing at their new shapes, can the old ones be freed.
    state_.retired.clear();
}

void BodyAssembly::Attach(int colliderSlot, int body) {
    ++state_.structureVersion;
    ColliderRecord& record = state_.colliders[colliderSlot];
    record.body = body;
    record.child = -1;
    record.trigger = record.collider->isTrigger;
    record.key = ShapeKey::Of(*record.collider);
    // The sweep's last look at the fields may now differ from the record: it looks again.
    state_.ForgetColliderSeen(colliderSlot);
    record.builtScale = ReadPose(record);
    if (record.shape)
        state_.retired.push_back(std::move(record.shape));
    record.shape = BulletShape::Build(*record.collider, record.geometry);
    if (body >= 0 && !record.trigger) {
        state_.bodies[body].solids.push_back(colliderSlot);
        MarkDirty(body);
        return;
    }
    record.object = std::make_unique<btCollisionObject>();
    record.object->setCollisionShape(record.shape->shape.get());
    record.object->setWorldTransform(ColliderFrame(record));
    if (body >= 0) {
        state_.bodies[body].triggers.push_back(colliderSlot);
        if (!state_.bodies[body].inWorld)
            return; // added with its body
    }
    AddObject(record, colliderSlot);
    if (body < 0) {
        btVector3 lo, hi;
        record.object->getCollisionShape()->getAabb(record.object->getWorldTransform(), lo, hi);
        WakeBodiesTouching(lo, hi);
    }
}

bool BodyAssembly::AwaitBody(int colliderSlot) {
    ColliderRecord& record = state_.colliders[colliderSlot];
    // The body that will own it: enabled on an active object, not registered yet (its own
    // enable runs later in this activation).
    const Rigidbody* coming = FindBodyAbove(record.collider->GetTransform(), [](const Rigidbody& body) {
        return body.physicsSystem_ == nullptr && !body.IsDestroyed() && body.Enabled() &&
               body.GetGameObject().ActiveInHierarchy();
    });
    if (!coming || FindBody(*record.collider) >= 0)
        return false;
    record.key = ShapeKey::Of(*record.collider);
    record.trigger = record.collider->isTrigger;
    state_.ForgetColliderSeen(colliderSlot);
    record.builtScale = ReadPose(record);
    if (record.shape)
        state_.retired.push_back(std::move(record.shape));
    record.shape = BulletShape::Build(*record.collider, record.geometry);
    btVector3 lo, hi;
    record.shape->shape->getAabb(ColliderFrame(record), lo, hi);
    // A body's box touching it would have made a Bullet pair with the static volume; that path
    // stays as it was.
    const bool untouched = state_.ForEachBroadphaseLeaf(btDbvtVolume::FromMM(lo, hi), [](const btDbvtNode* node) {
        return !(static_cast<const btDbvtProxy*>(node->data)->m_collisionFilterGroup &
                 (DynamicGroup | KinematicGroup));
    });
    if (!untouched)
        return false;
    record.awaitingBody = true;
    state_.awaitingColliders.push_back(colliderSlot);
    // What adding the static volume did: take a proxy id. (It woke no body: none touches it.)
    ++state_.broadphase.m_gid;
    return true;
}

void BodyAssembly::SettleAwaiting() {
    for (std::size_t i = 0; i < state_.awaitingColliders.size(); ++i) {
        const int slot = state_.awaitingColliders[i];
        ColliderRecord& record = state_.colliders[slot];
        if (!record.collider || !record.awaitingBody)
            continue;
        record.awaitingBody = false;
        Attach(slot, FindBody(*record.collider));
    }
    state_.awaitingColliders.clear();
}

void BodyAssembly::Detach(int colliderSlot) {
    ++state_.structureVersion;
    ColliderRecord& record = state_.colliders[colliderSlot];
    if (record.awaitingBody) {
        // What removing the brief static volume did: the broadphase tidies its pairs at the next
        // step. (It woke no body: none touched it.)
        record.awaitingBody = false;
        state_.broadphase.m_needcleanup = true;
    }
    if (record.body >= 0) {
        BodyRecord& body = state_.bodies[record.body];
        if (record.object) {
            if (body.inWorld)
                state_.world.removeCollisionObject(record.object.get());
            std::erase(body.triggers, colliderSlot);
        } else {
            std::erase(body.solids, colliderSlot);
            MarkDirty(record.body);
        }
    } else if (record.object) {
        // Bodies resting on a static volume must not stay asleep in the air once it is gone.
        btVector3 lo, hi;
        record.object->getCollisionShape()->getAabb(record.object->getWorldTransform(), lo, hi);
        state_.RemoveObject(*record.object);
        WakeBodiesTouching(lo, hi);
    }
    record.object.reset();
    record.body = -1;
    record.child = -1;
}

void BodyAssembly::ApplyBodyState(int body) {
    BodyRecord& record = state_.bodies[body];
    Rigidbody& component = *record.body;
    const float mass = component.EffectiveMass();
    if (!BodyStateDiffers(record))
        return;
    const bool reAdd = component.isKinematic != record.kinematic;
    if (component.isKinematic && !record.kinematic) {
        component.linearVelocity_ = Vector3(0.0f);
        component.angularVelocity_ = Vector3(0.0f);
    }
    state_.ForgetBodySeen(body);
    record.mass = mass;
    record.kinematic = component.isKinematic;
    record.gravity = component.useGravity;
    record.detection = component.collisionDetectionMode;
    if (reAdd && record.inWorld) {
        RemoveBodyFromWorld(record);
        ConfigureRigid(record);
        ApplyVelocity(record);
        AddBodyToWorld(record);
    } else {
        ConfigureRigid(record);
        ApplyVelocity(record);
    }
    state_.world.Wake(*record.rigid);
}

void BodyAssembly::ApplyVelocity(BodyRecord& record) {
    // A kinematic body keeps the zero velocities that ConfigureRigid gave it.
    if (record.kinematic)
        return;
    record.rigid->setLinearVelocity(ToBullet(record.body->linearVelocity_));
    record.rigid->setAngularVelocity(ToBullet(record.body->angularVelocity_));
}

void BodyAssembly::WakeBodiesTouching(const btVector3& min, const btVector3& max) {
    // Through the broadphase, whose boxes hold each body's current bounds (and a margin): a
    // scene being loaded adds its static volumes one by one, and a walk over every body for each
    // would make the load quadratic.
    state_.ForEachBroadphaseLeaf(btDbvtVolume::FromMM(min, max), [&](const btDbvtNode* node) {
        const auto* object =
            static_cast<const btCollisionObject*>(static_cast<const btDbvtProxy*>(node->data)->m_clientObject);
        // Bodies carry no collider slot; their body slot is the second index.
        if (object->getUserIndex() >= 0 || object->getUserIndex2() < 0 ||
            object->getUserIndex2() >= static_cast<int>(state_.bodies.size()))
            return true;
        BodyRecord& record = state_.bodies[object->getUserIndex2()];
        if (!record.body || !record.inWorld || record.kinematic || record.rigid.get() != object ||
            record.rigid->isActive())
            return true;
        btVector3 lo, hi;
        record.rigid->getAabb(lo, hi);
        if (TestAabbAgainstAabb2(lo, hi, min, max))
            state_.world.Wake(*record.rigid);
        return true;
    });
}

} // namespace bl::physics

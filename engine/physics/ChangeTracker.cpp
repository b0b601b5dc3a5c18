/*
 * Queues changes as they are heard and applies them to the Bullet world in one pass. Transform
 * writes and collider setters only raise a flag and append a slot number; Sync then drains both
 * queues, compares the fresh colliders' fields and has the affected bodies rebuilt at the end.
 * Each pose is compared with the matrix kept in its record, so one that is already known costs a
 * comparison. WriteBack runs the other way after a step, from Bullet to the objects, and refreshes
 * those same matrices so that the following Sync does not take the simulation's own moves for
 * outside ones.
 */
#include "engine/physics/ChangeTracker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletConversions.h"

#include <cassert>

namespace bl::physics {

void ChangeTracker::WorldPoseChanged(Transform&, int watch) {
    TransformWatch& record = state_.watches[watch];
    // The flag keeps a watch in the list once, however many writes come before the next Sync.
    if (record.moved)
        return;
    record.moved = true;
    state_.movedWatches.push_back(watch);
}

int ChangeTracker::Watch(Transform& transform) {
    // The body and the colliders of one object share a single watch; the tag a transform carries
    // is its index in the watch list.
    if (transform.GetChangeListener() == this)
        return transform.ChangeListenerTag();
    assert(!transform.GetChangeListener() && "a transform has one change listener");
    int watch;
    if (!state_.freeWatches.empty()) {
        watch = state_.freeWatches.back();
        state_.freeWatches.pop_back();
    } else {
        watch = static_cast<int>(state_.watches.size());
        state_.watches.emplace_back();
    }
    // The moved flag is left as it was: if a reused slot still has an entry pending, that entry
    // now serves the new transform, and a second one would be a duplicate.
    TransformWatch& record = state_.watches[watch];
    record.transform = &transform;
    record.colliders.clear();
    record.body = -1;
    transform.SetChangeListener(this, watch);
    return watch;
}

void ChangeTracker::Unwatch(int watch) {
    TransformWatch& record = state_.watches[watch];
    // Another collider or the body of the same object still needs the watch, so it stays until the
    // last user goes.
    if (!record.colliders.empty() || record.body >= 0)
        return;
    record.transform->SetChangeListener(nullptr);
    record.transform = nullptr;
    // A pending entry of the moved list may still name it; Sync skips watches without a transform.
    state_.freeWatches.push_back(watch);
}

void ChangeTracker::WatchCollider(int colliderSlot) {
    ColliderRecord& record = state_.colliders[colliderSlot];
    record.watch = Watch(*record.transform);
    state_.watches[record.watch].colliders.push_back(colliderSlot);
}

void ChangeTracker::UnwatchCollider(int colliderSlot) {
    ColliderRecord& record = state_.colliders[colliderSlot];
    if (record.watch < 0)
        return;
    // The entry has to go before Unwatch is called, which frees the watch only when it finds no
    // users left.
    std::erase(state_.watches[record.watch].colliders, colliderSlot);
    Unwatch(record.watch);
    record.watch = -1;
}

void ChangeTracker::WatchBody(int body) {
    BodyRecord& record = state_.bodies[body];
    record.watch = Watch(record.body->GetTransform());
    state_.watches[record.watch].body = body;
}

void ChangeTracker::UnwatchBody(int body) {
    BodyRecord& record = state_.bodies[body];
    if (record.watch < 0)
        return;
    state_.watches[record.watch].body = -1;
    Unwatch(record.watch);
    record.watch = -1;
}

// Does no work on the shape itself, so several setters called in a row cost one SyncCollider at
// the next Sync.
void ChangeTracker::ColliderChanged(int colliderSlot) {
    ColliderRecord& record = state_.colliders[colliderSlot];
    if (record.fieldsChanged)
        return;
    record.fieldsChanged = true;
    state_.changedColliders.push_back(colliderSlot);
}

void ChangeTracker::Sync() {
    assembly_.SettleAwaiting();
    // Bodies first: their parts are placed relative to them. Syncing reads every moved transform
    // back, which lets it tell this tracker again at its next write.
    for (int watch : state_.movedWatches) {
        const TransformWatch& record = state_.watches[watch];
        if (record.transform && record.body >= 0)
            SyncBody(record.body);
    }
    // The size is read again each round and the flag is cleared before the colliders are synced,
    // so a watch queued while this loop runs is still handled before the list is emptied.
    for (std::size_t i = 0; i < state_.movedWatches.size(); ++i) {
        TransformWatch& record = state_.watches[state_.movedWatches[i]];
        record.moved = false;
        if (!record.transform)
            continue;
        for (std::size_t c = 0; c < record.colliders.size(); ++c)
            SyncCollider(record.colliders[c]);
        (void)record.transform->ChangeVersion();
    }
    state_.movedWatches.clear();
    for (std::size_t i = 0; i < state_.changedColliders.size(); ++i) {
        const int slot = state_.changedColliders[i];
        ColliderRecord& record = state_.colliders[slot];
        // An entry may outlive its collider, or name a slot whose flag an earlier entry has
        // already cleared.
        if (!record.collider || !record.fieldsChanged)
            continue;
        record.fieldsChanged = false;
        SyncCollider(slot);
    }
    state_.changedColliders.clear();
    for (int slot : state_.freshColliders)
        if (state_.colliders[slot].collider && FieldsDiffer(slot))
            SyncCollider(slot);
    // Comes last because the loops above only mark bodies dirty: a body with five changed parts is
    // rebuilt once, not five times.
    assembly_.FlushDirtyBodies();
}

void ChangeTracker::SyncCollider(int colliderSlot) {
    ColliderRecord& record = state_.colliders[colliderSlot];
    Collider& collider = *record.collider;
    const Transform& t = *record.transform;
    // Looking up the body walks the ancestors, so it is done only when the trigger flag or the
    // direct parent differs. If the role turns out the same, the pose and shape are still checked
    // below.
    if (collider.isTrigger != record.trigger || t.Parent() != record.parent) {
        const int body = assembly_.FindBody(collider);
        if (body != record.body || collider.isTrigger != record.trigger) {
            assembly_.Detach(colliderSlot);
            assembly_.Attach(colliderSlot, body);
            return;
        }
    }
    const bool sameShape = record.key.Matches(collider);
    if (sameShape && t.LocalToWorldMatrix() == record.matrix)
        return;
    btVector3 oldMin, oldMax;
    const bool isStatic = record.object && record.body < 0;
    // The old bounds must be taken here, before the object's transform and shape are overwritten.
    if (isStatic)
        record.object->getCollisionShape()->getAabb(record.object->getWorldTransform(), oldMin, oldMax);
    const Vector3 scale = assembly_.ReadPose(record);
    // Shapes are built at their scaled size, so a new scale needs a new shape just as a new size
    // does; a plain move or turn keeps the one there is.
    if (!sameShape || scale != record.builtScale) {
        record.key = ShapeKey::Of(collider);
        state_.ForgetColliderSeen(colliderSlot);
        record.builtScale = scale;
        // The Bullet object, or the body's compound, still points at the old shape, so it is kept
        // alive until nothing uses it.
        state_.retired.push_back(std::move(record.shape));
        record.shape = BulletShape::Build(collider, record.geometry);
        if (record.object) {
            // A trigger riding on a body is in the world only while that body is; an object
            // without a body counts as present.
            const bool inWorld = record.body < 0 || state_.bodies[record.body].inWorld;
            ++state_.structureVersion;
            // Taken out and put back around the swap, since Bullet's pairs hold collision
            // algorithms chosen for the old shape's type.
            if (inWorld)
                state_.RemoveObject(*record.object);
            record.object->setCollisionShape(record.shape->shape.get());
            record.object->setWorldTransform(BodyAssembly::ColliderFrame(record));
            if (inWorld)
                assembly_.AddObject(record, colliderSlot);
        } else {
            assembly_.MarkDirty(record.body);
        }
    } else if (record.object) {
        record.object->setWorldTransform(BodyAssembly::ColliderFrame(record));
        state_.world.updateSingleAabb(record.object.get());
    } else {
        // A solid part moved: only a move relative to its body needs the body rebuilt.
        BodyRecord& body = state_.bodies[record.body];
        const int parts = body.compound ? body.compound->getNumChildShapes() : 1;
        if (body.dirty || record.child < 0 || record.child >= parts) {
            assembly_.MarkDirty(record.body);
            return;
        }
        // Relies on the body's pose having been read first, as Sync does. If body and part both
        // moved 3 m together, the local frame comes out as it was built and nothing is rebuilt.
        const btTransform local =
            BodyAssembly::BodyFrame(body).inverse() * BodyAssembly::ColliderFrame(record);
        const btTransform& built =
            body.compound ? body.compound->getChildTransform(record.child) : body.offset;
        // The squared length 1e-10 allows a shift of 0.01 mm. The dot product is the cosine of
        // half the angle, so 1e-6 allows about 0.16 degrees; its absolute value is taken because q
        // and -q are the same rotation.
        if ((local.getOrigin() - built.getOrigin()).length2() > 1e-10f ||
            std::abs(std::abs(local.getRotation().dot(built.getRotation())) - 1.0f) > 1e-6f)
            assembly_.MarkDirty(record.body);
    }
    if (isStatic) {
        btVector3 newMin, newMax;
        record.object->getCollisionShape()->getAabb(record.object->getWorldTransform(), newMin, newMax);
        // The box covers both places, so that bodies resting on the old one wake as well as those
        // at the new one. A move from x 0..1 to x 4..5 wakes what touches 0..5, the gap included.
        oldMin.setMin(newMin);
        oldMax.setMax(newMax);
        assembly_.WakeBodiesTouching(oldMin, oldMax);
    }
}

void ChangeTracker::SyncBody(int body) {
    BodyRecord& record = state_.bodies[body];
    if (record.body->GetTransform().LocalToWorldMatrix() == record.matrix)
        return; // its own write-back, read already
    // Must precede RigidFrame, which works from the pose held in the record.
    assembly_.ReadBodyPose(record);
    const btTransform frame = BodyAssembly::RigidFrame(record);
    record.rigid->setWorldTransform(frame);
    // A kinematic body keeps its previous frame so that Bullet derives the velocity it pushes
    // with; a dynamic body moved by code is placed, not swept.
    if (!record.kinematic)
        record.rigid->setInterpolationWorldTransform(frame);
    if (record.inWorld) {
        state_.world.updateSingleAabb(record.rigid.get());
        state_.world.Wake(*record.rigid);
    }
}

void ChangeTracker::WriteBack() {
    // Parked bodies sleep and were asleep at the last write-back already.
    for (int slot : state_.SteppedBodies()) {
        BodyRecord& record = state_.bodies[slot];
        // Kinematic bodies follow their objects, so nothing is written back for them.
        if (record.kinematic || !record.inWorld)
            continue;
        if (!record.rigid->isActive()) {
            // Bullet stopped it when it fell asleep; the component says so once, and its
            // object stays where it is. Asleep, it may be parked before the next step.
            if (!record.asleep) {
                record.asleep = true;
                state_.world.WantParking();
                record.body->linearVelocity_ = Vector3(0.0f);
                record.body->angularVelocity_ = Vector3(0.0f);
            }
            continue;
        }
        record.asleep = false;
        // Undoes RigidFrame, which is the body's frame times the offset, to get back to the centre
        // of mass with the object's rotation.
        const btTransform frame = record.rigid->getWorldTransform() * record.offset.inverse();
        const Quaternion rotation = glm::normalize(FromBullet(frame.getRotation()));
        const Vector3 origin = FromBullet(frame.getOrigin());
        Transform& t = record.body->GetTransform();
        t.SetRotation(rotation);
        // The frame's origin is the centre of mass, so its scaled and turned offset is taken off.
        // With a local centre of (0, 0.5, 0), scale 2, no rotation and an origin at y = 3, the
        // object goes to y = 2.
        t.SetPosition(origin - rotation * (record.scale * record.centerOfMass));
        record.body->linearVelocity_ = FromBullet(record.rigid->getLinearVelocity());
        record.body->angularVelocity_ = FromBullet(record.rigid->getAngularVelocity());
        // Bullet's bounds of a moved body stay where its collision pass saw it until the next
        // step; queries in between must find it where it is.
        state_.world.updateSingleAabb(record.rigid.get());
        // Read back now, so that the next sync finds these poses unchanged.
        assembly_.ReadBodyPose(record);
        for (int slot : record.solids)
            assembly_.ReadPose(state_.colliders[slot]);
        // Triggers have Bullet objects of their own, which the body's motion does not carry along,
        // so each is placed by hand.
        for (int slot : record.triggers) {
            ColliderRecord& trigger = state_.colliders[slot];
            assembly_.ReadPose(trigger);
            trigger.object->setWorldTransform(BodyAssembly::ColliderFrame(trigger));
            state_.world.updateSingleAabb(trigger.object.get());
        }
    }
}

} // namespace bl::physics

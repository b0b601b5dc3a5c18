/*
 * Keeps the engine's colliders and rigid bodies matched with a Bullet world, advances that world
 * one fixed step at a time and answers ray and overlap queries against it. Component and record
 * point at each other: the component holds its system and slot, and the record in that slot holds
 * the component. A slot number therefore means something only while its component is registered
 * here. A step compares plainly written fields, syncs, hands waiting forces to Bullet, steps,
 * writes results back, then gathers and delivers reports, in that order. Ray and overlap queries
 * sync first, so they see changes made between steps.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BodyAssembly.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/ChangeTracker.h"
#include "engine/physics/ContactReporter.h"
#include "engine/physics/PhysicsQueries.h"
#include "engine/physics/PhysicsState.h"

#include <algorithm>

namespace bl {

namespace physics {

/// The parts of a PhysicsSystem, which share its state.
struct PhysicsInternals {
    // Members are built in the order they are declared, so state must stay first and assembly
    // ahead of tracker, which is given both. Destruction runs backwards, so the state with its
    // Bullet world goes last.
    explicit PhysicsInternals(PhysicsSystem& owner)
        : state(owner), assembly(state), tracker(state, assembly), reports(state), queries(state) {}
    PhysicsState state;
    BodyAssembly assembly;
    ChangeTracker tracker;
    ContactReporter reports;
    PhysicsQueries queries;
};

} // namespace physics

using physics::BodyRecord;
using physics::ColliderRecord;
using physics::FromBullet;
using physics::ToBullet;

namespace {

/// Queries reach at most this far (metres).
constexpr float MaxQueryDistance = 1.0e5f;

/// Whether a collider's object lives on, active, after the collider stops taking part: then its
/// components hear that the collider's contacts ended.
bool ObjectStays(const Collider& collider) {
    const GameObject& object = collider.GetGameObject();
    return !object.IsDestroyed() && object.ActiveInHierarchy();
}

// Reuses the most recently freed slot, or grows the table by one entry. With free slots {4, 7} it
// returns 7 and leaves {4}; with none free and a table of 5 entries it returns 5. Growing can move
// the table, so references to its records must be taken after this call.
template <class T> int TakeSlot(std::vector<T>& table, std::vector<int>& free) {
    if (!free.empty()) {
        const int slot = free.back();
        free.pop_back();
        return slot;
    }
    table.emplace_back();
    return static_cast<int>(table.size()) - 1;
}

} // namespace

PhysicsSystem::PhysicsSystem(World& world)
    : WorldSystem(world), internals_(std::make_unique<physics::PhysicsInternals>(*this)) {
    // internals_ is declared before gravity_, so gravity_ has no value yet while the internals are
    // being built. The copy has to wait for the constructor's body.
    internals_->state.gravity = gravity_;
    internals_->state.world.setGravity(ToBullet(gravity_));
}

// Defaulted here and not in the header because unique_ptr needs the complete PhysicsInternals type
// to delete it.
PhysicsSystem::~PhysicsSystem() = default;

int PhysicsSystem::ColliderCount() const {
    return internals_->state.colliderCount;
}
int PhysicsSystem::BodyCount() const {
    return internals_->state.bodyCount;
}

void PhysicsSystem::SetGravity(const Vector3& gravity) {
    gravity_ = gravity;
    physics::PhysicsState& state = internals_->state;
    state.gravity = gravity;
    state.world.setGravity(ToBullet(gravity));
    // Each Bullet body carries its own gravity, so the new value is written to each one, with zero
    // for kinematic bodies and those that do not use gravity. Freed slots have no component and
    // are passed by.
    for (BodyRecord& record : state.bodies)
        if (record.body) {
            record.rigid->setGravity(record.gravity && !record.kinematic ? ToBullet(gravity)
                                                                         : btVector3(0, 0, 0));
            // A body at rest would otherwise ignore the new pull until something else woke it.
            state.world.Wake(*record.rigid);
        }
}

Rigidbody* PhysicsSystem::BodyOf(const Collider& collider) const {
    // Slots index this system's tables only, so a collider registered elsewhere must not reach the
    // lookup. A nullptr result can thus mean static or not registered here.
    if (collider.physicsSystem_ != this)
        return nullptr;
    return internals_->state.RigidbodyOf(collider.physicsSlot_);
}

// ---- registration ----

void PhysicsSystem::AddCollider(Collider& collider) {
    // A collider that is registered already, with this system or another, is left as it is.
    if (collider.physicsSystem_)
        return;
    physics::PhysicsState& state = internals_->state;
    const int slot = TakeSlot(state.colliders, state.freeColliders);
    ColliderRecord& record = state.colliders[slot];
    state.ForgetColliderSeen(slot);
    record.collider = &collider;
    record.transform = &collider.GetTransform();
    record.ref = &collider;
    collider.physicsSystem_ = this;
    collider.physicsSlot_ = slot;
    ++state.colliderCount;
    internals_->tracker.WatchCollider(slot);
    // When AwaitBody returns true the collider stays unattached for now, and the next step's sweep
    // begins by settling those that wait. Otherwise it joins the body FindBody names at once.
    if (!internals_->assembly.AwaitBody(slot)) {
        internals_->assembly.Attach(slot, internals_->assembly.FindBody(collider));
        internals_->assembly.FlushDirtyBodies();
    }
    state.freshColliders.push_back(slot);
}

void PhysicsSystem::RemoveCollider(Collider& collider) {
    // Removal clears physicsSystem_, so a second call for the same collider ends here.
    if (collider.physicsSystem_ != this)
        return;
    RemoveColliderAt(collider.physicsSlot_, ObjectStays(collider));
}

// Every collider leaves through here, whether its component, its body or the sweep asks. The
// teardown is handed to EndPairsOf as a callback, so that the reporter can place it correctly
// around the ending of the pairs.
void PhysicsSystem::RemoveColliderAt(int slot, bool selfHears) {
    physics::PhysicsInternals& parts = *internals_;
    physics::PhysicsState& state = parts.state;
    // Taken before the teardown, which blanks the record and with it the pointer to the component.
    Collider& self = *state.colliders[slot].collider;
    parts.reports.EndPairsOf(slot, selfHears, [&] {
        // The tracker and the assembly work from the slot, so they let go of it before its record
        // is blanked. The slot joins the free list only after that, so its next holder finds an
        // empty record.
        parts.tracker.UnwatchCollider(slot);
        parts.assembly.Detach(slot);
        parts.assembly.FlushDirtyBodies();
        ColliderRecord& record = state.colliders[slot];
        record = ColliderRecord{};
        state.ForgetColliderSeen(slot);
        state.freeColliders.push_back(slot);
        --state.colliderCount;
        self.physicsSystem_ = nullptr;
        self.physicsSlot_ = -1;
    });
}

void PhysicsSystem::ColliderChanged(Collider& collider) {
    if (collider.physicsSystem_ == this)
        internals_->tracker.ColliderChanged(collider.physicsSlot_);
}

void PhysicsSystem::AddBody(Rigidbody& body) {
    if (body.physicsSystem_)
        return;
    physics::PhysicsInternals& parts = *internals_;
    physics::PhysicsState& state = parts.state;
    const int slot = TakeSlot(state.bodies, state.freeBodies);
    BodyRecord& record = state.bodies[slot];
    record = BodyRecord{};
    state.ForgetBodySeen(slot);
    record.body = &body;
    record.mass = body.EffectiveMass();
    record.kinematic = body.isKinematic;
    record.gravity = body.useGravity;
    record.detection = body.collisionDetectionMode;
    // Bullet bodies need a shape, and this one's colliders are not gathered yet. Bullet keeps only
    // a raw pointer, so the record owns the sphere.
    record.placeholder = std::make_unique<btSphereShape>(0.5f);
    btRigidBody::btRigidBodyConstructionInfo info(record.mass, nullptr, record.placeholder.get());
    info.m_friction = 0.6f;
    record.rigid = std::make_unique<btRigidBody>(info);
    record.rigid->setUserIndex(-1);
    // Lets code that holds only the Bullet object find its record. The first user index is set to
    // -1, which no slot can be.
    record.rigid->setUserIndex2(slot);
    body.physicsSystem_ = this;
    body.physicsSlot_ = slot;
    // Force gathered before registration is dropped, not saved for the first step.
    body.pendingForce_ = Vector3(0.0f);
    if (body.isKinematic) {
        body.linearVelocity_ = Vector3(0.0f);
        body.angularVelocity_ = Vector3(0.0f);
    }
    ++state.bodyCount;
    // Marks the list kept by SteppedBodies as out of date.
    ++state.bodiesVersion;
    parts.tracker.WatchBody(slot);

    // Colliders already registered below this object now belong to it, unless a nearer body holds them.
    std::vector<Collider*> below;
    body.GetGameObject().GetComponentsInChildren(below);
    for (Collider* collider : below) {
        if (collider->physicsSystem_ != this)
            continue;
        const int colliderSlot = collider->physicsSlot_;
        // With bodies on a parent and on its child, a collider under the child stays with the
        // child when the parent's body is added, since FindBody gives the child's slot. The second
        // test spares colliders that belong here already.
        if (parts.assembly.FindBody(*collider) == slot && state.colliders[colliderSlot].body != slot) {
            parts.assembly.Detach(colliderSlot);
            parts.assembly.Attach(colliderSlot, slot);
        }
    }
    // Called for the slot itself, so the body is built even when no collider joined it in the
    // loop.
    parts.assembly.RebuildBody(slot);
    parts.assembly.FlushDirtyBodies();
    parts.assembly.ApplyVelocity(state.bodies[slot]);
}

void PhysicsSystem::RemoveBody(Rigidbody& body) {
    if (body.physicsSystem_ != this)
        return;
    physics::PhysicsInternals& parts = *internals_;
    physics::PhysicsState& state = parts.state;
    const int slot = body.physicsSlot_;
    GameObject& object = body.GetGameObject();
    // When the body's object goes away or is deactivated, its colliders go with it and hear
    // nothing more; otherwise they stay on as static colliders.
    const bool objectLeaving = object.IsDestroyed() || !object.ActiveInHierarchy();
    parts.assembly.RemoveBodyFromWorld(state.bodies[slot]);
    parts.tracker.UnwatchBody(slot);
    // The record stays in the table while its members find a new home, so it is marked as going
    // before FindBody is asked below.
    state.bodies[slot].leaving = true;
    // A copy, because detaching and removing members changes the record's own lists during the
    // loop.
    std::vector<int> members = state.bodies[slot].solids;
    members.insert(members.end(), state.bodies[slot].triggers.begin(), state.bodies[slot].triggers.end());
    // Cleared before any exit report can run, so a hook that removes this body again is turned
    // away by the check at the top.
    body.physicsSystem_ = nullptr;
    body.physicsSlot_ = -1;
    for (int member : members) {
        Collider* collider = state.colliders[member].collider;
        // Removing one member can run hooks that remove or move a later one, so each is checked
        // again when its turn comes.
        if (!collider || state.colliders[member].body != slot)
            continue;
        if (objectLeaving || collider->IsDestroyed()) {
            // A member leaving with its object hears nothing. A destroyed collider on an object
            // that stays still gets its exit reports.
            RemoveColliderAt(member, !objectLeaving && ObjectStays(*collider));
        } else {
            parts.assembly.Detach(member);
            parts.assembly.Attach(member, parts.assembly.FindBody(*collider));
        }
    }
    state.bodies[slot] = BodyRecord{};
    state.ForgetBodySeen(slot);
    // Freed only after the members are gone, so a body registered by a hook meanwhile cannot take
    // this slot.
    state.freeBodies.push_back(slot);
    --state.bodyCount;
    ++state.bodiesVersion;
    parts.assembly.FlushDirtyBodies();
}

void PhysicsSystem::BodyChanged(Rigidbody& body) {
    if (body.physicsSystem_ != this)
        return;
    physics::PhysicsInternals& parts = *internals_;
    parts.assembly.ApplyBodyState(body.physicsSlot_);
    BodyRecord& record = parts.state.bodies[body.physicsSlot_];
    parts.assembly.ApplyVelocity(record);
    // A sleeping body would not act on its new velocity or flags.
    parts.state.world.Wake(*record.rigid);
}

// Applies nothing itself: the force waits in the component's pendingForce_ until FixedStep hands
// it to Bullet.
void PhysicsSystem::ForceAdded(Rigidbody& body) {
    if (body.physicsSystem_ != this)
        return;
    BodyRecord& record = internals_->state.bodies[body.physicsSlot_];
    // The step's walk over the forces passes parked bodies by.
    if (record.inWorld)
        internals_->state.world.Unpark(*record.rigid);
}

Vector3 PhysicsSystem::CenterOfMassOf(const Rigidbody& body) {
    if (body.physicsSystem_ != this)
        return Vector3(0.0f);
    // Its own parts may have changed shape or place since the last step.
    internals_->tracker.Sync();
    // Membership is tested again and the slot read only now, so a body unregistered during the
    // sync gives zero and does not index the table with -1.
    return body.physicsSystem_ == this ? internals_->state.bodies[body.physicsSlot_].centerOfMass
                                      : Vector3(0.0f);
}

bool PhysicsSystem::IsSleeping(const Rigidbody& body) const {
    if (body.physicsSystem_ != this)
        return false;
    const BodyRecord& record = internals_->state.bodies[body.physicsSlot_];
    // Kinematic bodies and bodies outside the world are never reported as asleep, whatever
    // Bullet's activation state says.
    return record.inWorld && !record.kinematic && !record.rigid->isActive();
}

void PhysicsSystem::SetParking(bool enabled) {
    internals_->state.world.SetParkingEnabled(enabled);
}

int PhysicsSystem::ParkedBodyCount() const {
    return internals_->state.world.ParkedCount();
}

void PhysicsSystem::WakeUp(Rigidbody& body) {
    if (body.physicsSystem_ == this)
        internals_->state.world.Wake(*internals_->state.bodies[body.physicsSlot_].rigid);
}

// ---- stepping ----

void PhysicsSystem::SyncTransforms() {
    internals_->tracker.Sync();
}

void PhysicsSystem::SweepForStep() {
    physics::PhysicsInternals& parts = *internals_;
    physics::PhysicsState& state = parts.state;
    parts.assembly.SettleAwaiting();
    // The walks read every body and collider component, scattered over the heap: ask for the ones
    // a few records ahead while comparing this one, so that a large scene does not wait on each.
    // A component whose fields are as the last sweep saw them needs no look at its record: the
    // record took the component's values when it was last synced, and nothing else changes it.
    constexpr std::size_t Ahead = 16;
    // Entries added here are empty, which sends a new slot to its record the first time.
    state.bodiesSeen.resize(state.bodies.size());
    for (std::size_t i = 0; i < state.bodies.size(); ++i) {
        if (i + Ahead < state.bodies.size())
            if (const Rigidbody* later = state.bodiesSeen[i + Ahead].body)
                __builtin_prefetch(later);
        // The remembered component is read directly, so an entry must not outlive its
        // registration. That is why ForgetBodySeen runs whenever a slot changes hands.
        physics::PhysicsState::BodySeen& seen = state.bodiesSeen[i];
        if (const Rigidbody* known = seen.body)
            if (!known->IsDestroyed() && known->mass == seen.mass && known->isKinematic == seen.kinematic &&
                known->useGravity == seen.gravity && known->collisionDetectionMode == seen.detection)
                continue;
        Rigidbody* body = state.bodies[i].body;
        if (body && body->IsDestroyed()) {
            // Blanks the slot without shrinking the table, so the index stays good for the rest of
            // the walk.
            RemoveBody(*body);
        } else if (body) {
            if (physics::BodyAssembly::BodyStateDiffers(state.bodies[i]))
                parts.assembly.ApplyBodyState(static_cast<int>(i));
            // Stored only once the record agrees with the component, because a match next time
            // skips the record altogether.
            state.bodiesSeen[i] = {body, body->mass, body->isKinematic, body->useGravity, body->collisionDetectionMode};
        }
    }
    state.collidersSeen.resize(state.colliders.size());
    for (std::size_t i = 0; i < state.colliders.size(); ++i) {
        if (i + Ahead < state.colliders.size())
            if (const BoxCollider* later = state.collidersSeen[i + Ahead].box) {
                __builtin_prefetch(later);
                // One prefetch brings in one cache line, so a second asks for the memory 64 bytes
                // further on.
                __builtin_prefetch(reinterpret_cast<const char*>(later) + 64);
            }
        physics::PhysicsState::ColliderSeen& seen = state.collidersSeen[i];
        if (const BoxCollider* box = seen.box)
            if (!box->IsDestroyed() && box->isTrigger == seen.trigger && box->ShapeVersion() == seen.version &&
                box->center.x == seen.center.x && box->center.y == seen.center.y && box->center.z == seen.center.z &&
                box->size.x == seen.size.x && box->size.y == seen.size.y && box->size.z == seen.size.z)
                continue;
        Collider* collider = state.colliders[i].collider;
        if (collider && collider->IsDestroyed()) {
            RemoveColliderAt(static_cast<int>(i), ObjectStays(*collider));
        } else if (collider) {
            // This only notes the change; the sync that FixedStep runs right after the sweep
            // applies it.
            if (parts.tracker.FieldsDiffer(static_cast<int>(i)))
                parts.tracker.ColliderChanged(static_cast<int>(i));
            if (collider->Shape() == ColliderShape::Box) {
                const auto& box = static_cast<const BoxCollider&>(*collider);
                state.collidersSeen[i] = {&box, box.ShapeVersion(), box.isTrigger, box.center, box.size};
            }
        }
    }
    // Every registered collider has just been compared, so none needs the extra comparison at each
    // sync until another is added.
    state.freshColliders.clear();
}

void PhysicsSystem::FixedStep(float fixedDeltaTime) {
    // Without time to simulate, nothing is swept or reported and waiting forces are kept.
    if (fixedDeltaTime <= 0.0f)
        return;
    physics::PhysicsInternals& parts = *internals_;
    physics::PhysicsState& state = parts.state;
    SweepForStep();
    parts.tracker.Sync();
    // A parked body has no force waiting (adding one puts it back) and keeps the velocity it had
    // when parked.
    for (int slot : state.SteppedBodies()) {
        BodyRecord& record = state.bodies[slot];
        const Vector3 force = record.body->pendingForce_;
        if (!record.kinematic && record.inWorld && force != Vector3(0.0f)) {
            record.rigid->applyCentralForce(ToBullet(force));
            // Bullet does not move a sleeping body, so the force would have no effect without
            // this.
            record.rigid->activate(true);
        }
        // A force lasts one step. One given to a kinematic body, or to a body outside the world,
        // is discarded here unused.
        record.body->pendingForce_ = Vector3(0.0f);
        // Must be saved before Bullet steps, since the contact response changes the velocity and
        // the reports need the one from before.
        record.velocityBeforeStep = record.body->linearVelocity_;
    }
    // No sub-stepping: one Bullet step of exactly the fixed time. Its collision pass is the only
    // one of the step; the reports come from the contacts it found.
    state.world.stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
    // Objects are moved before any hook runs, and delivery comes last because hooks may destroy or
    // change what the earlier stages read.
    parts.tracker.WriteBack();
    parts.reports.CollectContacts();
    parts.reports.BuildReports();
    parts.reports.Deliver();
}

// ---- queries ----

bool PhysicsSystem::QueryHitsTriggers(QueryTriggerInteraction queryTriggers) const {
    return queryTriggers == QueryTriggerInteraction::Collide ||
           (queryTriggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
}

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask mask, QueryTriggerInteraction queryTriggers) {
    const Vector3 unit = math::Normalize(direction);
    // Written as a negated comparison so that a NaN distance is refused too.
    if (unit == Vector3(0.0f) || !(maxDistance > 0.0f))
        return false;
    SyncTransforms();
    // An infinite distance is allowed and becomes 100000 metres.
    return internals_->queries.Raycast(origin, unit, std::min(maxDistance, MaxQueryDistance), hit, mask,
                                       QueryHitsTriggers(queryTriggers));
}

// Directions are passed on as given, without the normalising that Raycast does, so the caller must
// supply unit vectors.
void PhysicsSystem::RaycastFan(const Vector3& origin, std::span<const Vector3> unitDirections,
                               std::span<const float> lengths, std::span<RaycastHit> hits, LayerMask mask,
                               QueryTriggerInteraction queryTriggers) {
    SyncTransforms();
    internals_->queries.RaycastFan(origin, unitDirections, lengths, hits, MaxQueryDistance, mask,
                                   QueryHitsTriggers(queryTriggers));
}

bool PhysicsSystem::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask) {
    // From (0, 0, 0) to (0, 0, 5), Raycast gets a direction of length 5, normalises it and
    // searches 5 metres. Equal end points give length 0 and so no hit. Triggers are ignored
    // whatever the global setting.
    return Raycast(start, end - start, hit, glm::length(end - start), mask, QueryTriggerInteraction::Ignore);
}

int PhysicsSystem::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                                LayerMask mask, QueryTriggerInteraction queryTriggers) {
    // The callback writes before it checks for room, so an empty span must be refused first.
    // Radius 0 is allowed; negative and NaN are not.
    if (results.empty() || !(radius >= 0.0f))
        return 0;
    SyncTransforms();
    int count = 0;
    const int capacity = static_cast<int>(results.size());
    internals_->queries.OverlapSphere(center, radius, mask, QueryHitsTriggers(queryTriggers),
                                      [&](Collider* collider) {
                                          results[count++] = collider;
                                          // Returning false ends the search. With room for two,
                                          // the first hit gives 1 < 2 and goes on, and the second
                                          // gives 2 < 2 and stops. A full span does not tell
                                          // whether more colliders overlapped.
                                          return count < capacity;
                                      });
    return count;
}

// Appends to the vector without clearing it, so earlier contents stay.
void PhysicsSystem::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                                 LayerMask mask, QueryTriggerInteraction queryTriggers) {
    if (!(radius >= 0.0f))
        return;
    SyncTransforms();
    internals_->queries.OverlapSphere(center, radius, mask, QueryHitsTriggers(queryTriggers),
                                      [&](Collider* collider) {
                                          out.push_back(collider);
                                          return true;
                                      });
}

bool PhysicsSystem::MeshClosestPoint(const Collider& collider, const Vector3& worldPoint, Vector3& out) {
    // No sync is run here, unlike in the ray and overlap queries.
    return internals_->queries.MeshClosestPoint(collider, worldPoint, out);
}

} // namespace bl

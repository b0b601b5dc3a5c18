/*
 * Forwards static physics calls to the PhysicsWorld of whichever world is current at the time of
 * the call. Nothing is cached here, so a change of current world takes effect on the next call.
 * Without a current world, queries report no hits, getters return the defaults and setters do
 * nothing.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace bl {

namespace {

// The result is null when there is no current world, so callers test it before use.
PhysicsWorld* CurrentPhysics() {
    World* world = World::TryCurrent();
    return world ? &world->System<PhysicsWorld>() : nullptr;
}

} // namespace

// Takes no trigger option to pass on. When there is no world, `hit` keeps whatever the caller had
// in it, so read it only after a true result.
bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask) {
    PhysicsWorld* physics = CurrentPhysics();
    return physics && physics->Linecast(start, end, hit, mask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction queryTriggers) {
    PhysicsWorld* physics = CurrentPhysics();
    return physics && physics->Raycast(origin, direction, hit, maxDistance, mask, queryTriggers);
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                           QueryTriggerInteraction queryTriggers) {
    PhysicsWorld* physics = CurrentPhysics();
    return physics ? physics->OverlapSphere(center, radius, results, mask, queryTriggers) : 0;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction queryTriggers) {
    std::vector<Collider*> results;
    if (PhysicsWorld* physics = CurrentPhysics())
        physics->OverlapSphere(center, radius, results, mask, queryTriggers);
    return results;
}

// Needs no current world: the collider's own override answers, and a mesh collider asks the world
// it is registered in.
Vector3 Physics::ClosestPoint(const Vector3& point, const Collider& collider) {
    return collider.ClosestPoint(point);
}

bool Physics::QueriesHitTriggers() {
    PhysicsWorld* physics = CurrentPhysics();
    return physics ? physics->QueriesHitTriggers() : true;
}

// A value set while no world is current is not remembered for a later one.
void Physics::SetQueriesHitTriggers(bool value) {
    if (PhysicsWorld* physics = CurrentPhysics())
        physics->SetQueriesHitTriggers(value);
}

// The fallback has to stay equal to the default that the header documents.
Vector3 Physics::Gravity() {
    PhysicsWorld* physics = CurrentPhysics();
    return physics ? physics->Gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& gravity) {
    if (PhysicsWorld* physics = CurrentPhysics())
        physics->SetGravity(gravity);
}

} // namespace bl

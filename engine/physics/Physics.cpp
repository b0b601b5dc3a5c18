#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace bl {

namespace {

PhysicsSystem* CurrentPhysics(World& world) {
    return &world.System<PhysicsSystem>();
}

} // namespace

bool Physics::Linecast(World& world, const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask) {
    PhysicsSystem* physics = CurrentPhysics(world);
    return physics && physics->Linecast(start, end, hit, mask);
}

bool Physics::Raycast(World& world, const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction queryTriggers) {
    PhysicsSystem* physics = CurrentPhysics(world);
    return physics && physics->Raycast(origin, direction, hit, maxDistance, mask, queryTriggers);
}

int Physics::OverlapSphere(World& world, const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                           QueryTriggerInteraction queryTriggers) {
    PhysicsSystem* physics = CurrentPhysics(world);
    return physics ? physics->OverlapSphere(center, radius, results, mask, queryTriggers) : 0;
}

std::vector<Collider*> Physics::OverlapSphere(World& world, const Vector3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction queryTriggers) {
    std::vector<Collider*> results;
    if (PhysicsSystem* physics = CurrentPhysics(world))
        physics->OverlapSphere(center, radius, results, mask, queryTriggers);
    return results;
}

Vector3 Physics::ClosestPoint(const Vector3& point, const Collider& collider) {
    return collider.ClosestPoint(point);
}

bool Physics::QueriesHitTriggers(World& world) {
    PhysicsSystem* physics = CurrentPhysics(world);
    return physics ? physics->QueriesHitTriggers() : true;
}

void Physics::SetQueriesHitTriggers(World& world, bool value) {
    if (PhysicsSystem* physics = CurrentPhysics(world))
        physics->SetQueriesHitTriggers(value);
}

Vector3 Physics::Gravity(World& world) {
    PhysicsSystem* physics = CurrentPhysics(world);
    return physics ? physics->Gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(World& world, const Vector3& gravity) {
    if (PhysicsSystem* physics = CurrentPhysics(world))
        physics->SetGravity(gravity);
}

} // namespace bl

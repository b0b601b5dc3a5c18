/*
 * Forwards the static query and settings calls to the PhysicsSystem of the world passed in, so
 * nothing here holds state or does geometry. ClosestPoint is the exception: it takes no world and
 * asks the collider itself.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace bl {

// Each query asks the world's physics; a bare world makes its physics on the first query.

bool Physics::Linecast(World& world, const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask) {
    return world.System<PhysicsSystem>().Linecast(start, end, hit, mask);
}

void Physics::RaycastFan(World& world, const Vector3& origin, std::span<const Vector3> unitDirections,
                         std::span<const float> lengths, std::span<RaycastHit> hits, LayerMask mask,
                         QueryTriggerInteraction queryTriggers) {
    // The spans are views of the caller's arrays, so each result lands directly in the caller's
    // memory.
    world.System<PhysicsSystem>().RaycastFan(origin, unitDirections, lengths, hits, mask, queryTriggers);
}

bool Physics::Raycast(World& world, const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction queryTriggers) {
    return world.System<PhysicsSystem>().Raycast(origin, direction, hit, maxDistance, mask, queryTriggers);
}

int Physics::OverlapSphere(World& world, const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                           QueryTriggerInteraction queryTriggers) {
    // The caller's span caps the answer, so a return value equal to results.size() can mean that
    // more colliders overlapped than were written.
    return world.System<PhysicsSystem>().OverlapSphere(center, radius, results, mask, queryTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(World& world, const Vector3& center, float radius, LayerMask mask,
                                              QueryTriggerInteraction queryTriggers) {
    std::vector<Collider*> results;
    // The vector itself is handed over, not a span of it: a span of this still empty vector would
    // have size 0 and leave no room for a single collider.
    world.System<PhysicsSystem>().OverlapSphere(center, radius, results, mask, queryTriggers);
    return results;
}

Vector3 Physics::ClosestPoint(const Vector3& point, const Collider& collider) {
    return collider.ClosestPoint(point);
}

bool Physics::QueriesHitTriggers(World& world) {
    return world.System<PhysicsSystem>().QueriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(World& world, bool value) {
    world.System<PhysicsSystem>().SetQueriesHitTriggers(value);
}

Vector3 Physics::Gravity(World& world) {
    return world.System<PhysicsSystem>().Gravity();
}

void Physics::SetGravity(World& world, const Vector3& gravity) {
    world.System<PhysicsSystem>().SetGravity(gravity);
}

} // namespace bl

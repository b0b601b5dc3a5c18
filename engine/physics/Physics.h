#pragma once
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

#include <span>
#include <vector>

namespace bl {

class World;

/// Whether a query sees trigger volumes: as the global setting says, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// The first collider a ray or line met: where, its surface normal there (unit, facing the ray)
/// and the distance from the start along the ray.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
};

/// Queries on a world's physics. They see the objects' current poses, including those
/// moved by code since the last physics step, and collider values set through their setters (a
/// plain write to a collider's public field is seen once the next physics step has run, or at
/// once for a collider added since the last step). A query costs the broadphase walk and the
/// exact tests of its candidates, not a pass over every collider. A collider counts when (1 << its object's layer) &
/// mask is non-zero. A ray that starts inside a collider does not hit that collider.
class Physics {
public:
    /// The nearest solid collider on the segment start→end; trigger volumes are always ignored.
    static bool Linecast(World& world, const Vector3& start, const Vector3& end, RaycastHit& hit,
                         LayerMask mask = AllLayers);
    /// The nearest collider along the ray within `maxDistance` metres; `direction` need not be unit
    /// (a zero direction hits nothing).
    static bool Raycast(World& world, const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                        LayerMask mask = AllLayers,
                        QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
    /// Raycast for many rays from one origin at once: hits[i] is the nearest collider along
    /// unitDirections[i] within lengths[i] (clamped as Raycast's), its collider none where the ray
    /// meets nothing or its length is not positive. Answers as one Raycast per ray would, for one
    /// broadphase walk when the rays keep to a small part of the scene. Allocates nothing once
    /// its buffers have grown.
    static void RaycastFan(World& world, const Vector3& origin, std::span<const Vector3> unitDirections,
                           std::span<const float> lengths, std::span<RaycastHit> hits, LayerMask mask = AllLayers,
                           QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
    /// Colliders whose volume overlaps the sphere, written into `results` (at most results.size();
    /// the order is the physics world's, the same for the same scene); returns the number written.
    /// Allocates nothing.
    static int OverlapSphere(World& world, const Vector3& center, float radius, std::span<Collider*> results,
                             LayerMask mask, QueryTriggerInteraction queryTriggers);
    /// Every collider whose volume overlaps the sphere.
    static std::vector<Collider*>
    OverlapSphere(World& world, const Vector3& center, float radius, LayerMask mask = AllLayers,
                  QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
    /// The point of `collider` closest to `point` (the point itself when inside a solid volume).
    static Vector3 ClosestPoint(const Vector3& point, const Collider& collider);

    /// Whether UseGlobal queries see trigger volumes. Default true.
    static bool QueriesHitTriggers(World& world);
    static void SetQueriesHitTriggers(World& world, bool value);
    /// Metres per second squared. Default (0, -9.81, 0).
    static Vector3 Gravity(World& world);
    static void SetGravity(World& world, const Vector3& gravity);
};

} // namespace bl

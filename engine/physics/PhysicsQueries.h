#pragma once
#include "engine/physics/BulletConversions.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsState.h"

#include <span>

namespace bl::physics {

/// The queries of a PhysicsSystem on its Bullet broadphase, with exact tests of the candidates'
/// volumes. They read the state as it stands: the caller syncs first.
class PhysicsQueries {
public:
    explicit PhysicsQueries(PhysicsState& state) : state_(state) {}

    /// The nearest accepted collider along the ray (unit direction) within maxDistance.
    bool Raycast(const Vector3& origin, const Vector3& unitDirection, float maxDistance, RaycastHit& hit,
                 LayerMask mask, bool triggers) const;
    /// Raycast for each ray from one origin (unit directions, each with its own length, at most
    /// `limit`) into
    /// hits[i], whose collider stays none where that ray meets nothing. One walk of the
    /// broadphase for the box around all the rays finds what they may meet; each ray then tests
    /// only those. Falls back to one walk per ray when that box holds many colliders.
    void RaycastFan(const Vector3& origin, std::span<const Vector3> unitDirections, std::span<const float> lengths,
                    std::span<RaycastHit> hits, float limit, LayerMask mask, bool triggers);
    /// Calls `sink(collider)` for each accepted collider overlapping the sphere until it returns
    /// false.
    template <class Sink>
    void OverlapSphere(const Vector3& center, float radius, LayerMask mask, bool triggers, Sink&& sink);
    /// Closest point on a registered mesh collider through its triangle tree; false when the
    /// collider has none or its tree is out of date.
    bool MeshClosestPoint(const Collider& collider, const Vector3& worldPoint, Vector3& out) const;

private:
    /// Calls `test(slot)` for each collider of a broadphase object (all solid parts of a body).
    template <class F> void ForEachCollider(const btCollisionObject* object, F&& test) const {
        if (object->getUserIndex() >= 0) {
            test(object->getUserIndex());
            return;
        }
        const int body = object->getUserIndex2();
        if (body >= 0 && body < static_cast<int>(state_.bodies.size()))
            for (int slot : state_.bodies[body].solids)
                test(slot);
    }
    static bool Accepts(const ColliderRecord& record, LayerMask mask, bool triggers);
    /// Whether a mesh has a triangle within `radius` of the point.
    static bool MeshWithin(const ColliderRecord& record, const Vector3& point, float radius);
    /// Overlap test of one collider against the sphere.
    static bool Overlaps(const ColliderRecord& record, const Vector3& center, float radius);

    PhysicsState& state_;
};

template <class Sink>
void PhysicsQueries::OverlapSphere(const Vector3& center, float radius, LayerMask mask, bool triggers,
                                   Sink&& sink) {
    bool open = true;
    auto test = [&](int slot) {
        const ColliderRecord& record = state_.colliders[slot];
        if (open && Accepts(record, mask, triggers) && Overlaps(record, center, radius))
            open = sink(record.collider);
    };
    auto visit = [&](const btCollisionObject* object) {
        if (open)
            ForEachCollider(object, test);
    };
    const btDbvtVolume volume =
        btDbvtVolume::FromMM(ToBullet(center - Vector3(radius)), ToBullet(center + Vector3(radius)));
    state_.ForEachBroadphaseLeaf(volume, [&](const btDbvtNode* node) {
        visit(static_cast<const btCollisionObject*>(static_cast<const btDbvtProxy*>(node->data)->m_clientObject));
        return open;
    });
}

} // namespace bl::physics

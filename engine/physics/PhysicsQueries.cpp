/*
 * Answers ray, sphere and closest-point queries in two stages: Bullet's broadphase trees yield
 * candidate boxes, then exact tests on each collider's geometry, or on its triangle mesh, decide.
 * A broadphase leaf leads to a Bullet object, which ForEachCollider turns into slots of
 * state_.colliders, and Accepts filters those before the costly tests. Rays carry a shrinking best
 * distance through both stages, so each hit cuts the work left. Mesh tests run in the mesh's own
 * frame, and their results are turned back to world axes. The ray queries share scratch buffers in
 * the state, so two of them must not run on one state at once.
 */
#include "engine/physics/PhysicsQueries.h"

#include "engine/physics/BulletConversions.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bl::physics {

namespace {

/// The distance at which a ray (origin, inverse direction) enters a box, or a negative value when
/// it misses the box or enters it beyond `reach`.
float RayEntry(const btVector3& origin, const btVector3& inverse, const btDbvtVolume& box, float reach) {
    // Clips the ray to the box's slab on each axis, keeping the overlap [near, far]. From x = 0
    // along +x, a box spanning 2 to 4 gives near 2 and far 4, so the entry is 2. Because near
    // starts at 0, a ray that starts inside the box enters at 0, not at a negative value that
    // would read as a miss.
    float near = 0.0f, far = reach;
    for (int axis = 0; axis < 3; ++axis) {
        float t0 = (box.Mins()[axis] - origin[axis]) * inverse[axis];
        float t1 = (box.Maxs()[axis] - origin[axis]) * inverse[axis];
        // A negative direction meets the far face first: from 5 along -x, the box 2 to 4 gives t0
        // = 3 and t1 = 1.
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return -1.0f;
    }
    return near;
}

/// The inverse of a ray's direction per axis, a large value where it is 0, for RayEntry. A fan
/// of many short rays spends much of its time in these divisions: on SSE they are one packed
/// division, which rounds each lane as a single division does.
btVector3 InverseOf(const Vector3& direction) {
#if defined(__SSE2__)
    alignas(16) float lanes[4];
    // The unused fourth lane divides by 1, not by 0.
    const __m128 d = _mm_setr_ps(direction.x, direction.y, direction.z, 1.0f);
    const __m128 quotient = _mm_div_ps(_mm_set1_ps(1.0f), d);
    const __m128 zero = _mm_cmpeq_ps(d, _mm_setzero_ps());
    // The compare mask has all bits set in lanes where the direction is 0 (or -0): those take the
    // large value and the others keep their quotient. A finite value matters, since an origin
    // lying exactly on a box face gives 0 * large = 0 in RayEntry, where infinity would give NaN.
    _mm_store_ps(lanes, _mm_or_ps(_mm_and_ps(zero, _mm_set1_ps(BT_LARGE_FLOAT)), _mm_andnot_ps(zero, quotient)));
    return btVector3(lanes[0], lanes[1], lanes[2]);
#else
    btVector3 inverse;
    for (int axis = 0; axis < 3; ++axis)
        inverse[axis] = direction[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[axis];
    return inverse;
#endif
}

// Keeps the nearest triangle hit without comparing: Bullet takes the returned fraction as its new
// limit and reports only triangles nearer than that, so the last report is the nearest.
struct MeshRayCallback : btTriangleRaycastCallback {
    MeshRayCallback(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int, int) override {
        normal = hitNormalLocal;
        fraction = hitFraction;
        hit = true;
        return hitFraction;
    }
    btVector3 normal{0, 0, 0};
    btScalar fraction = 1;
    bool hit = false;
};

// Keeps the nearest point over the triangles it is given; bestSquared stays at its maximum when
// there were none, which MeshClosestPoint checks for.
struct MeshClosestCallback : btTriangleCallback {
    explicit MeshClosestCallback(const Vector3& p) : point(p) {}
    void processTriangle(btVector3* t, int, int) override {
        const Vector3 q =
            geometry::ClosestPointOnTriangle(point, FromBullet(t[0]), FromBullet(t[1]), FromBullet(t[2]));
        const float d = glm::dot(q - point, q - point);
        if (d < bestSquared) {
            bestSquared = d;
            closest = q;
        }
    }
    Vector3 point;
    Vector3 closest{0.0f};
    float bestSquared = std::numeric_limits<float>::max();
};

struct MeshWithinCallback : btTriangleCallback {
    MeshWithinCallback(const Vector3& p, float r) : point(p), radiusSquared(r * r) {}
    void processTriangle(btVector3* t, int, int) override {
        // Bullet's triangle walk cannot be stopped from here, so once a triangle is within reach
        // the rest are skipped cheaply.
        if (within)
            return;
        const Vector3 q =
            geometry::ClosestPointOnTriangle(point, FromBullet(t[0]), FromBullet(t[1]), FromBullet(t[2]));
        within = glm::dot(q - point, q - point) <= radiusSquared;
    }
    Vector3 point;
    float radiusSquared;
    bool within = false;
};

bool MeshRay(const ColliderRecord& record, const Vector3& origin, const Vector3& direction, float maxDistance,
             float& distance, Vector3& normal) {
    if (!record.shape || !record.shape->mesh)
        return false;
    const Vector3 from = record.geometry.WorldToMeshFrame(origin);
    const Vector3 to = record.geometry.WorldToMeshFrame(origin + direction * maxDistance);
    MeshRayCallback callback(ToBullet(from), ToBullet(to));
    record.shape->mesh->performRaycast(&callback, ToBullet(from), ToBullet(to));
    if (!callback.hit)
        return false;
    // The fraction runs along the segment from 0 to 1: with maxDistance 10, a fraction of 0.25 is
    // a distance of 2.5. This relies on a unit direction.
    distance = callback.fraction * maxDistance;
    normal = math::Normalize(record.geometry.axes * FromBullet(callback.normal));
    // Triangles are hit from both sides, so the normal is turned to face the ray.
    if (glm::dot(normal, direction) > 0.0f)
        normal = -normal;
    return true;
}

} // namespace

bool PhysicsQueries::Accepts(const ColliderRecord& record, LayerMask mask, bool triggers) {
    return record.collider && !record.collider->IsDestroyed() && (triggers || !record.trigger) &&
           InMask(*record.collider, mask);
}

bool PhysicsQueries::MeshWithin(const ColliderRecord& record, const Vector3& point, float radius) {
    if (!record.shape || !record.shape->mesh)
        return false;
    const Vector3 local = record.geometry.WorldToMeshFrame(point);
    MeshWithinCallback callback(local, radius);
    // Bullet passes on triangles near the cube around the sphere; the callback then makes the
    // exact distance test, since a cube's corners lie outside its sphere.
    record.shape->mesh->processAllTriangles(&callback, ToBullet(local - Vector3(radius)),
                                            ToBullet(local + Vector3(radius)));
    return callback.within;
}

bool PhysicsQueries::Overlaps(const ColliderRecord& record, const Vector3& center, float radius) {
    if (record.geometry.kind == ColliderShape::Mesh)
        return MeshWithin(record, center, radius);
    const Vector3 closest = record.geometry.ClosestPoint(center);
    return glm::dot(closest - center, closest - center) <= radius * radius;
}

bool PhysicsQueries::Raycast(const Vector3& origin, const Vector3& unitDirection, float maxDistance,
                             RaycastHit& hit, LayerMask mask, bool triggers) const {
    bool found = false;
    float best = maxDistance;
    auto test = [&](int slot) {
        const ColliderRecord& record = state_.colliders[slot];
        if (!Accepts(record, mask, triggers))
            return;
        float distance;
        Vector3 normal;
        const bool hitIt = record.geometry.kind == ColliderShape::Mesh
                               ? MeshRay(record, origin, unitDirection, best, distance, normal)
                               : record.geometry.Raycast(origin, unitDirection, best, distance, normal);
        // The first hit counts even at exactly maxDistance; later ones must be strictly nearer, so
        // a tie keeps the earlier collider. Without any hit, `hit` is left as the caller passed
        // it.
        if (hitIt && (!found || distance < best)) {
            found = true;
            best = distance;
            hit.collider = record.collider;
            hit.distance = distance;
            hit.point = origin + unitDirection * distance;
            hit.normal = normal;
        }
    };
    // Walk both broadphase trees nearest node first, skipping every node that the ray enters
    // beyond the nearest hit so far: the cost is the nodes near the ray's start, not the ray's
    // whole length (Bullet's own walk visits every node along it).
    const btVector3 from = ToBullet(origin);
    const btVector3 inverse = InverseOf(unitDirection);
    // Borrowed from the state so that its capacity survives from one ray to the next.
    std::vector<PhysicsState::RayNode>& stack = state_.rayStack;
    stack.clear();
    for (const btDbvt& tree : state_.broadphase.m_sets)
        if (tree.m_root)
            if (const float entry = RayEntry(from, inverse, tree.m_root->volume, best); entry >= 0.0f)
                stack.push_back({tree.m_root, entry});
    while (!stack.empty()) {
        const PhysicsState::RayNode next = stack.back();
        stack.pop_back();
        // The entry was computed when the node was pushed; a hit found since then may have made
        // best smaller.
        if (next.entry > best)
            continue;
        if (next.node->isleaf()) {
            const auto* proxy = static_cast<const btDbvtProxy*>(next.node->data);
            ForEachCollider(static_cast<const btCollisionObject*>(proxy->m_clientObject), test);
            continue;
        }
        const btDbvtNode* first = next.node->childs[0];
        const btDbvtNode* second = next.node->childs[1];
        float firstEntry = RayEntry(from, inverse, first->volume, best);
        float secondEntry = RayEntry(from, inverse, second->volume, best);
        // The nearer child goes on top, so that it is visited first.
        if (firstEntry >= 0.0f && secondEntry >= 0.0f && firstEntry < secondEntry) {
            // The stack is last in, first out. With entries 3 and 7, the swap pushes 7 first and
            // leaves 3 on top; if the nearer child yields a hit at 5, the node at 7 is dropped
            // when popped.
            std::swap(first, second);
            std::swap(firstEntry, secondEntry);
        }
        if (firstEntry >= 0.0f)
            stack.push_back({first, firstEntry});
        if (secondEntry >= 0.0f)
            stack.push_back({second, secondEntry});
    }
    return found;
}

void PhysicsQueries::RaycastFan(const Vector3& origin, std::span<const Vector3> unitDirections,
                                std::span<const float> lengths, std::span<RaycastHit> hits, float limit,
                                LayerMask mask, bool triggers) {
    // The shortest span sets the number of rays, so surplus entries in `hits` are not reset.
    const std::size_t rays = std::min({unitDirections.size(), lengths.size(), hits.size()});
    Vector3 lo = origin, hi = origin;
    for (std::size_t i = 0; i < rays; ++i) {
        hits[i] = RaycastHit{};
        // With a limit of 100, lengths of -2 and 250 count as 0 and 100, so the box spans the
        // origin and the furthest each ray may go.
        const Vector3 end = origin + unitDirections[i] * std::min(std::max(lengths[i], 0.0f), limit);
        lo = glm::min(lo, end);
        hi = glm::max(hi, end);
    }
    // Past this many candidates the rays' own nearest-first walks, which skip what lies beyond
    // their nearest hit, test fewer boxes than every ray testing every candidate.
    constexpr std::size_t MaxCandidates = 24;
    std::vector<PhysicsState::FanCandidate>& candidates = state_.fanCandidates;
    candidates.clear();
    bool crowded = false;
    state_.ForEachBroadphaseLeaf(btDbvtVolume::FromMM(ToBullet(lo), ToBullet(hi)), [&](const btDbvtNode* node) {
        const auto* proxy = static_cast<const btDbvtProxy*>(node->data);
        ForEachCollider(static_cast<const btCollisionObject*>(proxy->m_clientObject), [&](int slot) {
            // The box is that of the whole leaf, so the colliders of one body share it.
            if (Accepts(state_.colliders[slot], mask, triggers))
                candidates.push_back({slot, node->volume});
        });
        // Checked after each leaf, so one body with many colliders can overshoot the limit.
        // Stopping leaves the list incomplete, which is why the crowded branch does not use it.
        crowded = candidates.size() > MaxCandidates;
        return !crowded;
    });
    if (crowded) {
        for (std::size_t i = 0; i < rays; ++i)
            if (lengths[i] > 0.0f)
                Raycast(origin, unitDirections[i], std::min(lengths[i], limit), hits[i], mask, triggers);
        return;
    }
    const btVector3 from = ToBullet(origin);
    for (std::size_t i = 0; i < rays; ++i) {
        const Vector3& direction = unitDirections[i];
        const btVector3 inverse = InverseOf(direction);
        float best = std::min(lengths[i], limit);
        // Written as a negation so that a NaN length is skipped too.
        if (!(best > 0.0f))
            continue;
        RaycastHit& hit = hits[i];
        for (const PhysicsState::FanCandidate& candidate : candidates) {
            if (RayEntry(from, inverse, candidate.box, best) < 0.0f)
                continue;
            const ColliderRecord& record = state_.colliders[candidate.slot];
            float distance;
            Vector3 normal;
            const bool hitIt = record.geometry.kind == ColliderShape::Mesh
                                   ? MeshRay(record, origin, direction, best, distance, normal)
                                   : record.geometry.Raycast(origin, direction, best, distance, normal);
            // The collider, reset to none above, stands in for Raycast's `found` flag.
            if (hitIt && (!hit.collider || distance < best)) {
                best = distance;
                hit.collider = record.collider;
                hit.distance = distance;
                hit.point = origin + direction * distance;
                hit.normal = normal;
            }
        }
    }
}

bool PhysicsQueries::MeshClosestPoint(const Collider& collider, const Vector3& worldPoint,
                                      Vector3& out) const {
    if (!state_.Registered(&collider, collider.physicsSlot_))
        return false;
    const ColliderRecord& record = state_.colliders[collider.physicsSlot_];
    if (!record.shape || !record.key.Matches(collider))
        return false;
    const ShapeGeometry g = ShapeGeometry::Of(collider);
    // The pose may have changed since the record was built, because `g` is read from the collider
    // now; the scale may not, since the mesh belongs to the scale it was built with.
    if (g.scale != record.builtScale)
        return false;
    if (!record.shape->mesh) {
        out = g.center;
        return true;
    }
    const Vector3 local = g.WorldToMeshFrame(worldPoint);
    btVector3 lo, hi;
    record.shape->mesh->getAabb(btTransform::getIdentity(), lo, hi);
    const Bounds box = Bounds::FromMinMax(FromBullet(lo), FromBullet(hi));
    const float toBox = glm::length(box.ClosestPoint(local) - local);
    float farthest = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of `corner` picks one axis: corner 5 (binary 101) takes max x, min y and max z.
        const Vector3 c((corner & 1) ? box.Max().x : box.Min().x, (corner & 2) ? box.Max().y : box.Min().y,
                        (corner & 4) ? box.Max().z : box.Min().z);
        // The whole mesh lies inside its box, so no triangle is farther away than the farthest
        // corner, which bounds the search.
        farthest = std::max(farthest, glm::length(c - local));
    }
    // Grow a search box around the point until it holds a triangle at most its half size away:
    // any nearer triangle would reach into that box, so the nearest found is the nearest of all.
    float reach = std::max(toBox, 0.05f * glm::length(box.Size()) + 1e-4f);
    // One callback serves all rounds, so the best point carries over and meeting a triangle again
    // does no harm.
    MeshClosestCallback callback(local);
    for (;;) {
        reach = std::min(reach, farthest);
        record.shape->mesh->processAllTriangles(&callback, ToBullet(local - Vector3(reach)),
                                                ToBullet(local + Vector3(reach)));
        // With reach 1, a triangle found at 1.4 near a corner of the search box is not yet proof:
        // another at 1.2 may lie just outside a face. Reach doubles to 2, and 1.96 <= 4 then ends
        // the search.
        if (callback.bestSquared <= reach * reach || reach >= farthest)
            break;
        // Doubling makes progress because the starting reach is above 0 even for a point inside
        // the box, thanks to the added margin.
        reach *= 2.0f;
    }
    // A mesh that yielded no triangle answers with its centre, still as a success.
    out = callback.bestSquared == std::numeric_limits<float>::max() ? g.center
                                                                    : g.center + g.axes * callback.closest;
    return true;
}

} // namespace bl::physics

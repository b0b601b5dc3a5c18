/*
 * Turns a collider's local dimensions, pose and scale into one world-space record, then answers
 * closest-point, bounds, ray and volume queries from that record alone. Of must fill the record
 * first, because the queries switch on kind and read the fields Of set for it. Boxes are solved by
 * moving the input into the box frame with the transposed axes, while spheres and capsules are
 * solved directly in world space, a capsule being a segment with a radius. Meshes receive only a
 * pose and a scale, so the queries give them neutral answers: the point itself, zero extents, no
 * hit, zero volume.
 */
#include "engine/physics/ShapeGeometry.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace bl {

namespace {

float MaxComponent(const Vector3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

/// Entry distance of a ray (unit direction) into a sphere; false when it misses or starts inside.
bool RaySphere(const Vector3& origin, const Vector3& direction, const Vector3& center, float radius,
               float& t) {
    // Solves t² + 2bt + c = 0, which has no leading factor only because the direction has unit
    // length. With the origin 5 before the centre and radius 1, b = -5, c = 24, the discriminant
    // is 1 and t = 4.
    Vector3 m = origin - center;
    float b = glm::dot(m, direction);
    float c = glm::dot(m, m) - radius * radius;
    // A positive c means the origin is outside and a positive b means the ray points away from the
    // centre, so both roots lie behind it.
    if (c > 0.0f && b > 0.0f)
        return false;
    float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return false;
    t = std::max(0.0f, -b - std::sqrt(discriminant));
    return true;
}

} // namespace

ShapeGeometry ShapeGeometry::Of(const Collider& collider, const Vector3& position, const Quaternion& rotation,
                                const Vector3& lossyScale) {
    ShapeGeometry g;
    g.kind = collider.Shape();
    g.rotation = rotation;
    g.axes = glm::mat3_cast(rotation);
    g.scale = lossyScale;
    const Vector3 magnitude = glm::abs(lossyScale);
    // The signed scale is applied in the object's frame before the rotation, so a negative scale
    // mirrors the centre: local x 1 under scale -2 lands at -2. Sizes use the magnitude instead
    // and stay non-negative.
    auto place = [&](const Vector3& localCenter) { return position + g.axes * (localCenter * lossyScale); };
    switch (g.kind) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(collider);
        g.center = place(box.center);
        g.halfExtents = glm::abs(box.size) * 0.5f * magnitude;
        break;
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        g.center = place(sphere.center);
        g.radius = std::abs(sphere.radius) * MaxComponent(magnitude);
        break;
    }
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        // The clamp keeps the axis a valid index into axes and magnitude, whatever the collider's
        // field holds.
        g.axis = std::clamp(capsule.direction, 0, 2);
        g.center = place(capsule.center);
        // The radius grows with the larger of the two scales across the axis; the modulo picks
        // them, for axis 1 the indices 2 and 0.
        g.radius =
            std::abs(capsule.radius) * std::max(magnitude[(g.axis + 1) % 3], magnitude[(g.axis + 2) % 3]);
        // The height includes both caps, so the radius is taken off each half: height 2 and radius
        // 0.5 at scale 1 leave 0.5. A height below the diameter gives 0, and the capsule becomes a
        // sphere.
        g.halfSegment = std::max(0.0f, std::abs(capsule.height) * magnitude[g.axis] * 0.5f - g.radius);
        Vector3 along = g.axes[g.axis] * g.halfSegment;
        g.segmentA = g.center - along;
        g.segmentB = g.center + along;
        break;
    }
    case ColliderShape::Mesh:
        g.center = position;
        break;
    }
    return g;
}

ShapeGeometry ShapeGeometry::Of(const Collider& collider) {
    const Transform& t = collider.GetTransform();
    return Of(collider, t.Position(), t.Rotation(), t.LossyScale());
}

Vector3 ShapeGeometry::ClosestPoint(const Vector3& point) const {
    switch (kind) {
    case ColliderShape::Box: {
        // The axes form a pure rotation, so the transpose is the inverse and distances in the box
        // frame equal world distances.
        Vector3 local = glm::transpose(axes) * (point - center);
        Vector3 clamped = glm::clamp(local, -halfExtents, halfExtents);
        // Inside: answer the point itself rather than its rounded trip through the box frame.
        if (clamped == local)
            return point;
        return center + axes * clamped;
    }
    case ColliderShape::Sphere: {
        Vector3 offset = point - center;
        float distance = glm::length(offset);
        // Returning here also covers a point exactly at the centre, which would otherwise divide
        // by a zero distance below.
        if (distance <= radius)
            return point;
        return center + offset * (radius / distance);
    }
    case ColliderShape::Capsule: {
        // Once the nearest core point is known, the rest is the sphere case centred on that point.
        Vector3 core = geometry::ClosestPointOnSegment(point, segmentA, segmentB);
        Vector3 offset = point - core;
        float distance = glm::length(offset);
        if (distance <= radius)
            return point;
        return core + offset * (radius / distance);
    }
    case ColliderShape::Mesh:
        break;
    }
    return point;
}

Bounds ShapeGeometry::WorldBounds() const {
    switch (kind) {
    case ColliderShape::Box: {
        // Taking absolute axis components adds up how far each box axis reaches along each world
        // axis. A box with half sizes of 1 turned 45° about y reaches about 1.414 along x and z,
        // and 1 along y.
        glm::mat3 absolute(glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2]));
        return {center, absolute * halfExtents};
    }
    case ColliderShape::Sphere:
        return {center, Vector3(radius)};
    case ColliderShape::Capsule:
        return Bounds::FromMinMax(glm::min(segmentA, segmentB) - Vector3(radius),
                                  glm::max(segmentA, segmentB) + Vector3(radius));
    case ColliderShape::Mesh:
        break;
    }
    return {center, Vector3(0.0f)};
}

bool ShapeGeometry::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                            float& distance, Vector3& normal) const {
    switch (kind) {
    case ColliderShape::Box: {
        const glm::mat3 toLocal = glm::transpose(axes);
        const Vector3 o = toLocal * (origin - center);
        const Vector3 d = toLocal * direction;
        // The test is strict, so an origin exactly on a face goes on to the slab test and can hit
        // at distance 0.
        if (glm::all(glm::lessThan(glm::abs(o), halfExtents)))
            return false;
        // Intersects the ray's intervals between the three pairs of faces: the latest entry and
        // the earliest exit bound the part inside the box. For half sizes of 1, origin (-3, 0, 0)
        // and direction +x, enter is 2 and exit is 4.
        float enter = -std::numeric_limits<float>::max(), exit = std::numeric_limits<float>::max();
        int enterAxis = -1;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this pair of faces never crosses them, so it either misses
            // outright or leaves the interval unchanged; skipping also avoids dividing by zero.
            if (std::abs(d[i]) < 1e-12f) {
                if (std::abs(o[i]) > halfExtents[i])
                    return false;
                continue;
            }
            float t1 = (-halfExtents[i] - o[i]) / d[i];
            float t2 = (halfExtents[i] - o[i]) / d[i];
            if (t1 > t2)
                std::swap(t1, t2);
            if (t1 > enter) {
                enter = t1;
                enterAxis = i;
            }
            exit = std::min(exit, t2);
        }
        if (enterAxis < 0 || enter > exit || exit < 0.0f)
            return false;
        // The origin lies outside or on the surface, so the entry is at or after it (up to rounding).
        enter = std::max(enter, 0.0f);
        if (enter > maxDistance)
            return false;
        Vector3 localNormal(0.0f);
        // The face entered last faces against the ray, so its normal has the opposite sign to the
        // direction on that axis.
        localNormal[enterAxis] = d[enterAxis] > 0.0f ? -1.0f : 1.0f;
        distance = enter;
        normal = axes * localNormal;
        return true;
    }
    case ColliderShape::Sphere: {
        // An inside origin must be rejected here, because RaySphere clamps its negative root to 0
        // and would report a hit.
        if (glm::length(origin - center) < radius)
            return false;
        float t;
        if (!RaySphere(origin, direction, center, radius, t) || t > maxDistance)
            return false;
        distance = t;
        normal = math::Normalize(origin + direction * t - center);
        return true;
    }
    case ColliderShape::Capsule: {
        if (glm::length(origin - geometry::ClosestPointOnSegment(origin, segmentA, segmentB)) < radius)
            return false;
        // The capsule is the union of its two end spheres and the cylinder between them, so the
        // first entry into any part is the entry into the whole.
        float best = std::numeric_limits<float>::max();
        Vector3 bestNormal(0.0f);
        for (const Vector3& end : {segmentA, segmentB}) {
            float t;
            if (RaySphere(origin, direction, end, radius, t) && t < best) {
                best = t;
                bestNormal = origin + direction * t - end;
            }
        }
        // Without a core segment the end spheres already describe the whole shape.
        if (halfSegment > 0.0f) {
            const Vector3 u = axes[axis];
            const Vector3 w = origin - segmentA;
            // Removing the parts along the axis reduces the cylinder to a circle test in the plane
            // across it. The remaining direction is no longer of unit length, so the full
            // quadratic with a is needed, yet t is still a distance along the original ray.
            const Vector3 dPerp = direction - glm::dot(direction, u) * u;
            const Vector3 wPerp = w - glm::dot(w, u) * u;
            const float a = glm::dot(dPerp, dPerp);
            // A ray parallel to the axis cannot enter through the side, only through an end
            // sphere.
            if (a > 1e-12f) {
                const float b = 2.0f * glm::dot(wPerp, dPerp);
                const float c = glm::dot(wPerp, wPerp) - radius * radius;
                const float discriminant = b * b - 4.0f * a * c;
                if (discriminant >= 0.0f) {
                    float t = std::max(0.0f, (-b - std::sqrt(discriminant)) / (2.0f * a));
                    Vector3 p = origin + direction * t;
                    float s = glm::dot(p - segmentA, u);
                    // The quadratic describes an endless cylinder, so s, the distance from
                    // segmentA along the axis, must lie within the core segment; entries beyond it
                    // belong to the end spheres.
                    if (s >= 0.0f && s <= 2.0f * halfSegment && t < best) {
                        best = t;
                        bestNormal = p - (segmentA + u * s);
                    }
                }
            }
        }
        if (best > maxDistance)
            return false;
        distance = best;
        normal = math::Normalize(bestNormal);
        return true;
    }
    case ColliderShape::Mesh:
        break;
    }
    return false;
}

float ShapeGeometry::Volume() const {
    constexpr float sphereFactor = 4.0f / 3.0f * Pi;
    switch (kind) {
    case ColliderShape::Box:
        return 8.0f * halfExtents.x * halfExtents.y * halfExtents.z;
    case ColliderShape::Sphere:
        return sphereFactor * radius * radius * radius;
    case ColliderShape::Capsule:
        // A cylinder of length 2 * halfSegment plus two half spheres, which together make one full
        // sphere.
        return Pi * radius * radius * 2.0f * halfSegment + sphereFactor * radius * radius * radius;
    case ColliderShape::Mesh:
        break;
    }
    return 0.0f;
}

namespace geometry {

Vector3 ClosestPointOnSegment(const Vector3& point, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float lengthSquared = glm::dot(ab, ab);
    if (lengthSquared <= 0.0f)
        return a;
    // The clamp holds the projection between the end points; for a segment from x = 0 to x = 4, a
    // point at x = 6 gives 1.5, clamped to 1, so the result is b.
    float t = std::clamp(glm::dot(point - a, ab) / lengthSquared, 0.0f, 1.0f);
    return a + ab * t;
}

Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // Voronoi regions of the vertices, then the edges, then the face.
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    // The point projects between a and b and lies on the outer side of ab. Since d1 - d3 equals
    // the squared length of ab, the quotient is the fraction along the edge.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    // The two differences are the projections onto bc measured from b and from c, so their sum is
    // the squared length of bc.
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denominator = va + vb + vc;
    if (std::abs(denominator) < 1e-20f)
        return ClosestPointOnSegment(p, a, b); // degenerate triangle
    // The three products are proportional to the barycentric weights of a, b and c; dividing by
    // their sum leaves only the weights of b and c to apply.
    const float v = vb / denominator, w = vc / denominator;
    return a + ab * v + ac * w;
}

} // namespace geometry

} // namespace bl

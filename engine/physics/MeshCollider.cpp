/*
 * Holds an indexed triangle mesh and answers its bounds, valid triangle count and closest surface
 * point. Both bounds are computed on demand and cached against the shape version and vertex count,
 * so a vertex moved in place goes unnoticed until the version changes. Closest points come from
 * the registered physics world when it can answer, otherwise from a walk over the triangles.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/ShapeGeometry.h"

namespace bl {

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<std::uint32_t> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    // Comes after both moves, so whatever it sets off sees the new vertices together with the new
    // indices.
    ShapeChanged();
}

std::size_t MeshCollider::TriangleCount() const {
    std::size_t count = 0;
    // Adding to i rather than subtracting from size() avoids unsigned wraparound on an empty list;
    // with 7 indices, i takes 0 and 3 and the leftover index is ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        if (indices[i] < vertices.size() && indices[i + 1] < vertices.size() &&
            indices[i + 2] < vertices.size())
            ++count;
    return count;
}

Bounds MeshCollider::LocalBounds() const {
    if (localBoundsVersion_ != ShapeVersion() || localBoundsCount_ != vertices.size()) {
        localBounds_ = {};
        if (!vertices.empty()) {
            Vector3 lo = vertices[0], hi = vertices[0];
            for (const Vector3& v : vertices) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            localBounds_ = Bounds::FromMinMax(lo, hi);
        }
        localBoundsVersion_ = ShapeVersion();
        localBoundsCount_ = vertices.size();
    }
    return localBounds_;
}

Bounds MeshCollider::WorldBounds() const {
    const Matrix4 m = GetTransform().LocalToWorldMatrix();
    // The pose counts here too: an exact matrix comparison makes any movement recompute the box.
    if (worldBoundsVersion_ != ShapeVersion() || worldBoundsCount_ != vertices.size() ||
        worldBoundsMatrix_ != m) {
        if (vertices.empty()) {
            // No vertices gives a zero-sized box at the object's translation, not the inverted
            // limits the loop starts from.
            worldBounds_ = {Vector3(m[3]), Vector3(0.0f)};
        } else {
            Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (const Vector3& v : vertices) {
                Vector3 w(m * Vector4(v, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
            worldBounds_ = Bounds::FromMinMax(lo, hi);
        }
        worldBoundsVersion_ = ShapeVersion();
        worldBoundsCount_ = vertices.size();
        worldBoundsMatrix_ = m;
    }
    return worldBounds_;
}

Vector3 MeshCollider::ClosestPoint(const Vector3& worldPoint) const {
    Vector3 result;
    if (PhysicsSystem* world = RegisteredWorld(); world && world->MeshClosestPoint(*this, worldPoint, result))
        return result;
    // Not registered (or its structure is out of date): walk every triangle.
    const ShapeGeometry g = ShapeGeometry::Of(*this);
    float best = std::numeric_limits<float>::max();
    // Also overwrites anything a failed world query left in result.
    result = g.center; // a mesh without triangles answers its object's position
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size())
            continue;
        // Measured in world space, because under non-uniform scale the nearest local point need
        // not be the nearest world point.
        Vector3 q = geometry::ClosestPointOnTriangle(worldPoint, g.MeshPointToWorld(vertices[indices[i]]),
                                                     g.MeshPointToWorld(vertices[indices[i + 1]]),
                                                     g.MeshPointToWorld(vertices[indices[i + 2]]));
        float d = glm::dot(q - worldPoint, q - worldPoint);
        // Squared distances order the same as distances; on a tie the earlier triangle wins.
        if (d < best) {
            best = d;
            result = q;
        }
    }
    return result;
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& type) {
    ReflectCommon(type);
}

} // namespace bl

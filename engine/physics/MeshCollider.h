#pragma once
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace bl {

/// A static triangle mesh in the object's local space: `vertices` and `indices` (three per
/// triangle). It has no inside: closest points lie on its triangles. On a dynamic rigid body it
/// collides only with primitive shapes. After editing the lists in place call ShapeChanged (or
/// SetMesh, which does).
class MeshCollider : public Collider {
public:
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;

    /// Replaces the mesh.
    void SetMesh(std::vector<Vector3> newVertices, std::vector<std::uint32_t> newIndices);
    /// Number of whole triangles whose indices are all in range.
    std::size_t TriangleCount() const;

    ColliderShape Shape() const override { return ColliderShape::Mesh; }
    Bounds LocalBounds() const override;
    Vector3 ClosestPoint(const Vector3& worldPoint) const override;
    /// Exact: the box around the transformed vertices.
    Bounds WorldBounds() const override;

    static void Reflect(TypeBuilder<MeshCollider>& type);

private:
    // Bounds of the vertices, kept until the mesh or the pose changes.
    mutable Bounds localBounds_;
    mutable std::uint32_t localBoundsVersion_ = ~0u;
    mutable std::size_t localBoundsCount_ = ~std::size_t(0);
    mutable Bounds worldBounds_;
    mutable Matrix4 worldBoundsMatrix_{0.0f};
    mutable std::uint32_t worldBoundsVersion_ = ~0u;
    mutable std::size_t worldBoundsCount_ = ~std::size_t(0);
};

} // namespace bl

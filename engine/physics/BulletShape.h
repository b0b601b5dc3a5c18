#pragma once
#include "engine/physics/ShapeGeometry.h"

#include <memory>
#include <vector>

class btCollisionShape;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace bl::physics {

/// A collider's Bullet shape with the mesh arrays it may point into. Boxes, spheres and capsules
/// are built at their scaled size; a mesh holds its vertices scaled, so that its frame is rigid
/// and its distances are world distances.
struct BulletShape {
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionShape> shape;
    /// The triangle tree of a mesh with triangles, else nullptr.
    btBvhTriangleMeshShape* mesh = nullptr;

    BulletShape();
    ~BulletShape();

    /// Builds the shape of `collider` placed as `geometry` says.
    static std::unique_ptr<BulletShape> Build(const Collider& collider, const ShapeGeometry& geometry);
};

} // namespace bl::physics

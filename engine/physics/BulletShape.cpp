/*
 * Turns a collider's geometry into a Bullet collision shape. Boxes, spheres and capsules need only
 * the geometry, while a mesh also copies the collider's vertices and indices into the holder and
 * builds a triangle tree over them. Bullet keeps pointers into those arrays, so the holder owns
 * them next to the shape and they must not be resized afterwards.
 */
#include "engine/physics/BulletShape.h"

#include "engine/physics/BulletConversions.h"
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletCollisionCommon.h>

namespace bl::physics {

static_assert(sizeof(btScalar) == sizeof(float), "the mesh arrays hold Bullet scalars");

BulletShape::BulletShape() = default;
// Defined here, where the Bullet types held by the unique pointers are complete. Members are
// destroyed in reverse order, so the shape goes before the arrays it points into.
BulletShape::~BulletShape() = default;

std::unique_ptr<BulletShape> BulletShape::Build(const Collider& collider, const ShapeGeometry& g) {
    auto holder = std::make_unique<BulletShape>();
    switch (g.kind) {
    case ColliderShape::Box:
        holder->shape = std::make_unique<btBoxShape>(ToBullet(g.halfExtents));
        break;
    case ColliderShape::Sphere:
        holder->shape = std::make_unique<btSphereShape>(g.radius);
        break;
    case ColliderShape::Capsule:
        // Bullet takes the length between the cap centres, so radius 0.5 with half segment 0.5
        // passes 1 and gives a capsule 2 long.
        if (g.axis == 0)
            holder->shape = std::make_unique<btCapsuleShapeX>(g.radius, 2.0f * g.halfSegment);
        else if (g.axis == 2)
            holder->shape = std::make_unique<btCapsuleShapeZ>(g.radius, 2.0f * g.halfSegment);
        else
            holder->shape = std::make_unique<btCapsuleShape>(g.radius, 2.0f * g.halfSegment);
        break;
    case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        // The tree holds the vertices scaled, so its frame is rigid and its distances are world ones.
        for (const Vector3& v : mesh.vertices) {
            Vector3 scaled = v * g.scale;
            holder->meshVertices.insert(holder->meshVertices.end(), {scaled.x, scaled.y, scaled.z});
        }
        const std::size_t n = mesh.vertices.size();
        // A trailing incomplete triple is ignored, so 7 indices give at most 2 triangles, and one
        // index out of range drops its whole triangle.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            if (mesh.indices[i] < n && mesh.indices[i + 1] < n && mesh.indices[i + 2] < n)
                holder->meshIndices.insert(holder->meshIndices.end(),
                                           {static_cast<int>(mesh.indices[i]),
                                            static_cast<int>(mesh.indices[i + 1]),
                                            static_cast<int>(mesh.indices[i + 2])});
        if (holder->meshIndices.empty()) {
            // With no usable triangle there is no tree to build, and `mesh` stays null.
            holder->shape = std::make_unique<btEmptyShape>();
            break;
        }
        holder->meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(holder->meshIndices.size() / 3), holder->meshIndices.data(), 3 * sizeof(int),
            static_cast<int>(n), holder->meshVertices.data(), 3 * sizeof(btScalar));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(holder->meshArray.get(), true);
        holder->mesh = shape.get();
        holder->shape = std::move(shape);
        break;
    }
    }
    return holder;
}

} // namespace bl::physics

#include "engine/physics/ShapeKey.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace bl::physics {

bool ShapeKey::OtherKindMatches(const Collider& collider) const {
    switch (kind) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(collider);
        return box.center == Vector3(values[0], values[1], values[2]) &&
               box.size == Vector3(values[3], values[4], values[5]);
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        return sphere.center == Vector3(values[0], values[1], values[2]) && sphere.radius == values[3];
    }
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        return capsule.center == Vector3(values[0], values[1], values[2]) && capsule.radius == values[3] &&
               capsule.height == values[4] && static_cast<float>(capsule.direction) == values[5];
    }
    case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        return mesh.vertices.size() == vertexCount && mesh.indices.size() == indexCount &&
               mesh.vertices.data() == vertexData;
    }
    }
    return false;
}

ShapeKey ShapeKey::Of(const Collider& collider) {
    ShapeKey key;
    key.kind = collider.Shape();
    key.version = collider.ShapeVersion();
    switch (key.kind) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(collider);
        // Unused slots are set to zero so that the defaulted equality, which compares all eight,
        // is not affected by them.
        key.values = {box.center.x, box.center.y, box.center.z, box.size.x, box.size.y, box.size.z, 0, 0};
        break;
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        key.values = {sphere.center.x, sphere.center.y, sphere.center.z, sphere.radius, 0, 0, 0, 0};
        break;
    }
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        key.values = {capsule.center.x,
                      capsule.center.y,
                      capsule.center.z,
                      capsule.radius,
                      capsule.height,
                      static_cast<float>(capsule.direction),
                      0,
                      0};
        break;
    }
    case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        key.vertexCount = mesh.vertices.size();
        key.indexCount = mesh.indices.size();
        // The address serves as an identity to compare; the key does not own the buffer.
        key.vertexData = mesh.vertices.data();
        break;
    }
    }
    return key;
}

} // namespace bl::physics

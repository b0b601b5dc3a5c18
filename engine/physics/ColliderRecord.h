#pragma once
#include "engine/core/Object.h"
#include "engine/physics/BulletShape.h"
#include "engine/physics/ShapeKey.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <memory>

namespace bl::physics {

/// What the physics world keeps of one registered collider.
struct ColliderRecord {
    Collider* collider = nullptr;
    /// The collider's own transform (fixed for its life).
    Transform* transform = nullptr;
    Ref<Collider> ref;
    /// Body slot it belongs to (-1: static) and its child index in the body's compound shape.
    int body = -1;
    int child = -1;
    /// Slot of its transform's watch.
    int watch = -1;
    bool trigger = false;
    /// Waiting in the list of colliders whose fields changed.
    bool fieldsChanged = false;
    /// Registered, waiting for its body (BodyAssembly::AwaitBody).
    bool awaitingBody = false;
    ShapeKey key;
    /// The lossy scale the shape was built at.
    Vector3 builtScale{1.0f};
    /// The transform's world matrix when last read.
    Matrix4 matrix{0.0f};
    /// The transform's parent when last read: a new parent may mean a new body.
    const Transform* parent = nullptr;
    ShapeGeometry geometry;
    std::unique_ptr<BulletShape> shape;
    /// Own collision object of a static or trigger collider (solid body parts have none).
    std::unique_ptr<btCollisionObject> object;
};

} // namespace bl::physics

#pragma once
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <memory>
#include <vector>

namespace bl::physics {

/// What the physics world keeps of one registered rigid body.
struct BodyRecord {
    // What every step reads of every body comes first, so that the walks over the bodies (the
    // sweep, the forces, the write-back) touch few lines of each record. (The rigid body stays
    // after the shapes it uses, so that it goes first.)
    Rigidbody* body = nullptr;
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    /// Its shape needs rebuilding (it is then in the list of dirty bodies).
    bool dirty = false;
    bool inWorld = false;
    /// Being removed: its parts are let go one by one and it is never rebuilt.
    bool leaving = false;
    /// Asleep at the last write-back (its velocities were then cleared once).
    bool asleep = false;
    /// The component's linear velocity when the last step began, where the step's contacts were
    /// found (metres per second).
    Vector3 velocityBeforeStep{0.0f};
    /// Slot of its transform's watch.
    int watch = -1;
    std::unique_ptr<btCompoundShape> compound;
    /// The shape of a body without solid colliders.
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> rigid;
    /// Collider slots of its solid parts (in compound order) and of the triggers riding on it.
    std::vector<int> solids;
    std::vector<int> triggers;
    /// In the object's local space.
    Vector3 centerOfMass{0.0f};
    /// The object's world matrix, lossy scale and rotation when last read.
    Matrix4 matrix{0.0f};
    Vector3 scale{1.0f};
    Quaternion rotation{1, 0, 0, 0};
    /// From the body's frame (centre of mass, object rotation) to its Bullet body's frame: the
    /// identity for a compound, the part's own rotation for a single convex part.
    btTransform offset = btTransform::getIdentity();
};

} // namespace bl::physics

#pragma once
#include "engine/core/Math.h"

#include <vector>

namespace bl {

class Collider;
class Rigidbody;
class GameObject;

/// One point where two colliders touch, in world space. `normal` points from the other collider
/// towards this one; `separation` is negative while they interpenetrate (metres).
struct ContactPoint {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    float separation = 0.0f;
};

/// What a collision report says about the other side. Valid during the report only.
struct Collision {
    /// The other side's collider, its rigid body (nullptr when static) and its object.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    std::vector<ContactPoint> contacts;
    /// Velocity of this side's body relative to the other side's (metres per second).
    Vector3 relativeVelocity{0.0f};
};

} // namespace bl

#pragma once
/// Conversions between the engine's GLM values and Bullet's, for the files behind PhysicsSystem.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

#include <LinearMath/btTransform.h>

namespace bl::physics {

inline btVector3 ToBullet(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBullet(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBullet(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
/// A rigid Bullet frame at `origin` turned by `rotation`.
inline btTransform Frame(const Vector3& origin, const Quaternion& rotation) {
    return btTransform(ToBullet(rotation), ToBullet(origin));
}
/// Whether the collider's object layer is in `mask`.
inline bool InMask(const Collider& collider, LayerMask mask) {
    return ((1u << (static_cast<unsigned>(collider.GetGameObject().Layer()) & 31u)) & mask) != 0;
}

} // namespace bl::physics

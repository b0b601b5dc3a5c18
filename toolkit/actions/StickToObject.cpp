/*
 * Rotates its object to stand along a contact normal taken from a collision.
 */
#include "toolkit/actions/StickToObject.h"

#include "engine/core/GameObject.h"

namespace bl {

void StickToObject::AlignWithSurface(const CollisionRecord* collision) {
    if (collision)
        AlignWithCollision(collision->collision);
}

void StickToObject::AlignWithCollision(const Collision& collision) {
    if (collision.contacts.empty())
        return;
    const Vector3 up = -collision.contacts.front().normal;
    // A zero-length normal gives no direction to turn to.
    if (glm::length(up) <= NormalizeEpsilon)
        return;
    // The rotation is absolute, so the earlier heading is replaced. A normal of (0, -1, 0) gives
    // up (0, 1, 0).
    GetTransform().SetRotation(math::FromToRotation(math::Up(), up));
}

void StickToObject::Reflect(TypeBuilder<StickToObject>& type) {
    type.Operation("AlignWithSurface", &StickToObject::AlignWithSurface);
}

} // namespace bl

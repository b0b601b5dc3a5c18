/*
 * Marks a volume in which items can be stored and answers whether a world point lies in it. Both
 * the test and the trigger setup work on the collider of the same object.
 */
#include "game/DrawerStorageZone.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace bl {
namespace {
/// Points within 1 cm of the volume still count as inside (squared metres).
constexpr float InsideToleranceSquared = 0.0001f;
} // namespace

void DrawerStorageZone::OnCreate() {
    zoneCollider_ = GetGameObject().GetComponent<Collider>();
}

void DrawerStorageZone::OnValidate() {
    Collider* collider = GetGameObject().GetComponent<Collider>();
    if (!collider)
        return;
    collider->SetTrigger(true);
    zoneCollider_ = collider;
}

Transform& DrawerStorageZone::ContentParent() const {
    Transform* parent = contentParent.Get();
    return parent ? *parent : GetTransform();
}

Collider* DrawerStorageZone::ZoneCollider() {
    // Looks again whenever the reference is empty, so the zone works before OnCreate and after its
    // collider was replaced.
    if (!zoneCollider_)
        zoneCollider_ = GetGameObject().GetComponent<Collider>();
    return zoneCollider_.Get();
}

bool DrawerStorageZone::ContainsWorldPoint(const Vector3& worldPoint) {
    const Collider* collider = ZoneCollider();
    if (!collider)
        return false;
    // For a point inside, the closest point is the point itself and the offset is zero. At 0.5 cm
    // outside the square is 0.000025, which passes; at 2 cm it is 0.0004, which fails.
    const Vector3 offset = collider->ClosestPoint(worldPoint) - worldPoint;
    return glm::dot(offset, offset) <= InsideToleranceSquared;
}

void DrawerStorageZone::Reflect(TypeBuilder<DrawerStorageZone>& type) {
    type.Field("contentParent", &DrawerStorageZone::contentParent).SinglePerObject().Requires("Collider");
}

} // namespace bl

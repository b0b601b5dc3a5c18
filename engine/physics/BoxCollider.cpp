/*
 * Supplies a box collider's local bounds, reflected fields and setters, which store the value
 * before calling ShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

namespace bl {

Bounds BoxCollider::LocalBounds() const {
    // Negative sizes count by magnitude: -2 gives a half extent of 1.
    return {center, glm::abs(size) * 0.5f};
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& type) {
    ReflectCommon(type);
    type.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

void BoxCollider::SetCenter(const Vector3& value) {
    center = value;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& value) {
    size = value;
    ShapeChanged();
}

} // namespace bl

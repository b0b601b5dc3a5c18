/*
 * Supplies a sphere collider's local bounds, world-space sphere and reflected fields, with setters
 * that report each change through ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/physics/ShapeGeometry.h"

namespace bl {

Bounds SphereCollider::LocalBounds() const {
    // A negative radius counts by its magnitude, as in ShapeGeometry::Of, so the extents are not
    // negative.
    return {center, Vector3(std::abs(radius))};
}

void SphereCollider::WorldSphere(Vector3& centerOut, float& radiusOut) const {
    ShapeGeometry g = ShapeGeometry::Of(*this);
    centerOut = g.center;
    radiusOut = g.radius;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& type) {
    ReflectCommon(type);
    type.Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius, {.limit = FieldLimit::Min(0)});
}

void SphereCollider::SetCenter(const Vector3& value) {
    center = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}

} // namespace bl

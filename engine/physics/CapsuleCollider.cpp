/*
 * Holds a capsule's dimensions and derives its extents from them; each setter stores its value
 * unchecked and then reports the shape as changed.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/physics/ShapeGeometry.h"

namespace bl {

Bounds CapsuleCollider::LocalBounds() const {
    Vector3 extents(std::abs(radius));
    // The clamp keeps a direction outside 0 to 2 from indexing past the vector. Height includes
    // the caps, so radius 0.5 and height 2 along y give extents (0.5, 1, 0.5), while height 0.6
    // leaves 0.5 on each axis, a sphere.
    extents[std::clamp(direction, 0, 2)] = std::max(std::abs(height) * 0.5f, std::abs(radius));
    return {center, extents};
}

void CapsuleCollider::WorldSegment(Vector3& a, Vector3& b, float& radiusOut) const {
    ShapeGeometry g = ShapeGeometry::Of(*this);
    a = g.segmentA;
    b = g.segmentB;
    radiusOut = g.radius;
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& type) {
    ReflectCommon(type);
    type.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius, {.limit = FieldLimit::Min(0)})
        .Field("height", &CapsuleCollider::height, {.limit = FieldLimit::Min(0)})
        .Field("direction", &CapsuleCollider::direction,
               {.tooltip = "Axis of the capsule: 0 x, 1 y, 2 z", .limit = FieldLimit::Range(0, 2)});
}

void CapsuleCollider::SetCenter(const Vector3& value) {
    center = value;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    height = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction = axis;
    ShapeChanged();
}

} // namespace bl

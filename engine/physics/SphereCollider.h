#pragma once
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"

namespace bl {

/// A sphere volume around `center` (local space). Under a non-uniform scale the radius takes the
/// largest absolute scale component, so the sphere stays round.
class SphereCollider : public Collider {
public:
    Vector3 center{0.0f};
    /// Metres before scale. Default 0.5.
    float radius = 0.5f;

    /// Setters that the next query sees at once (see Collider::ShapeChanged).
    void SetCenter(const Vector3& value);
    void SetRadius(float value);

    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    Bounds LocalBounds() const override;
    /// World centre and radius at the object's current pose.
    void WorldSphere(Vector3& centerOut, float& radiusOut) const;

    static void Reflect(TypeBuilder<SphereCollider>& type);
};

} // namespace bl

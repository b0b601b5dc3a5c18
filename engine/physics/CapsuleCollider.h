#pragma once
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"

namespace bl {

/// A capsule volume around `center` (local space) along local axis `direction` (0 x, 1 y, 2 z).
/// `height` is the full length including both caps; a height below twice the radius gives a
/// sphere. Under scale the radius takes the larger absolute scale across the axis and the height
/// the scale along it.
class CapsuleCollider : public Collider {
public:
    Vector3 center{0.0f};
    /// Metres before scale. Default 0.5.
    float radius = 0.5f;
    /// Metres before scale, caps included. Default 2.
    float height = 2.0f;
    /// Axis of the capsule: 0 x, 1 y (default), 2 z.
    int direction = 1;

    /// Setters that the next query sees at once (see Collider::ShapeChanged).
    void SetCenter(const Vector3& value);
    void SetRadius(float value);
    void SetHeight(float value);
    void SetDirection(int axis);

    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    Bounds LocalBounds() const override;
    /// World end points of the core segment and the world radius at the object's current pose.
    void WorldSegment(Vector3& a, Vector3& b, float& radiusOut) const;

    static void Reflect(TypeBuilder<CapsuleCollider>& type);
};

} // namespace bl

#pragma once
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"

namespace bl {

/// A box volume: `center` and `size` in the object's local space (scaled by the object's scale).
class BoxCollider : public Collider {
public:
    Vector3 center{0.0f};
    /// Edge lengths along the local axes, metres before scale. Default 1.
    Vector3 size{1.0f};

    /// Setters that the next query sees at once (see Collider::ShapeChanged).
    void SetCenter(const Vector3& value);
    void SetSize(const Vector3& value);

    ColliderShape Shape() const override { return ColliderShape::Box; }
    Bounds LocalBounds() const override;

    static void Reflect(TypeBuilder<BoxCollider>& type);
};

} // namespace bl

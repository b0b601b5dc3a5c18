#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <vector>

namespace bl {

class Collider;

/// Measures every frame how close its own position is to the nearest collider of chosen layers
/// and raises OnValueChange with a closeness from 0 (nothing within half of checkDistance) to 1
/// (its position inside a collider's bounding box). Trigger volumes never count. Does nothing
/// while disabled.
class FadeCanvasOnOverlap : public Component {
public:
    /// Event hook raised with the closeness, 0..1.
    struct ValueChangeEvent : CallbackList<float> {};

    /// = 0.5. Radius of the search sphere, metres; the closeness reaches 0 at half of it.
    float checkDistance = 0.5f;
    /// = no layers. Layers searched; with none nothing is ever found.
    LayerMask overlapMask = 0;
    /// Raised every frame with the closeness, changed or not.
    ValueChangeEvent OnValueChange;

    FadeCanvasOnOverlap();

    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<FadeCanvasOnOverlap>& type);

private:
    void CheckOverlap();
    /// For each collider found, the point of its world bounding box closest to `point`.
    void GetColliderBounds(const Vector3& point);
    /// The smallest distance from `point` to the collected points; the largest float when none.
    float FindClosestPoint(const Vector3& point) const;

    // Reused from frame to frame; they grow only when a query finds more colliders than ever before.
    std::vector<Collider*> colliders_;
    std::vector<Vector3> closestPoints_;
};

} // namespace bl

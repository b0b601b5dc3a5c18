/*
 * Turns the distance to nearby colliders into a closeness and raises it on each update. The steps
 * run in a fixed order over two shared buffers: the sphere query fills the colliders, these become
 * closest points, and the smallest distance is then mapped to 0..1.
 */
#include "toolkit/actions/FadeCanvasOnOverlap.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

#include <limits>

namespace bl {

FadeCanvasOnOverlap::FadeCanvasOnOverlap() {
    colliders_.reserve(16);
    closestPoints_.reserve(16);
}

void FadeCanvasOnOverlap::OnUpdate(const Clock& /*clock*/) {
    CheckOverlap();
}

void FadeCanvasOnOverlap::CheckOverlap() {
    const Vector3 point = GetTransform().Position();
    colliders_.clear();
    GetWorld().System<PhysicsSystem>().OverlapSphere(point, checkDistance, colliders_, overlapMask,
                                                          QueryTriggerInteraction::Ignore);
    GetColliderBounds(point);
    const float distance = FindClosestPoint(point);
    const float half = checkDistance * 0.5f;
    // With checkDistance 0.5, half is 0.25, so a distance of 0.1 gives (0.1 - 0.25) / -0.25 = 0.6.
    // When nothing is found the distance is the largest float, which clamps to 0. The test for
    // zero avoids a division by zero.
    const float value = half == 0.0f ? 0.0f : math::Clamp01((distance - half) / (0.0f - half));
    OnValueChange.Invoke(value);
}

void FadeCanvasOnOverlap::GetColliderBounds(const Vector3& point) {
    closestPoints_.clear();
    for (const Collider* collider : colliders_)
        if (collider)
            closestPoints_.push_back(collider->WorldBounds().ClosestPoint(point));
}

float FadeCanvasOnOverlap::FindClosestPoint(const Vector3& point) const {
    float nearest = std::numeric_limits<float>::max();
    for (const Vector3& closest : closestPoints_)
        nearest = std::min(nearest, glm::length(closest - point));
    return nearest;
}

void FadeCanvasOnOverlap::Reflect(TypeBuilder<FadeCanvasOnOverlap>& type) {
    type.Field("checkDistance", &FadeCanvasOnOverlap::checkDistance,
               {.tooltip = "Used for the radius of overlap sphere"})
        .LayerMaskField("overlapMask", &FadeCanvasOnOverlap::overlapMask,
                        {.tooltip = "What layers trigger the overlap?"})
        .Field("OnValueChange", &FadeCanvasOnOverlap::OnValueChange);
}

} // namespace bl

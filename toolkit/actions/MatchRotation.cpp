/*
 * Stores the object's world angles on creation and, on each FollowRotation call, builds a new
 * rotation that takes every axis from either the target or those stored angles.
 */
#include "toolkit/actions/MatchRotation.h"

#include "engine/core/GameObject.h"

namespace bl {

void MatchRotation::OnCreate() {
    originalRotation_ = GetTransform().EulerAngles();
}

void MatchRotation::FollowRotation() {
    const Transform* target = targetTransform.Get();
    if (!target)
        return;
    const Vector3 e = target->EulerAngles();
    // With only matchY set, stored angles (10, 20, 30) and a target at (0, 90, 0) give (10, 90,
    // 30). An unmatched axis goes back to its stored angle even if the object has been turned
    // since.
    GetTransform().SetRotation(math::Euler(matchX ? e.x : originalRotation_.x,
                                           matchY ? e.y : originalRotation_.y,
                                           matchZ ? e.z : originalRotation_.z));
}

void MatchRotation::Reflect(TypeBuilder<MatchRotation>& type) {
    type.Field("matchX", &MatchRotation::matchX, {.tooltip = "Match x rotation"})
        .Field("matchY", &MatchRotation::matchY, {.tooltip = "Match y rotation"})
        .Field("matchZ", &MatchRotation::matchZ, {.tooltip = "Match z rotation"})
        .Field("targetTransform", &MatchRotation::targetTransform,
               {.tooltip = "The transform this object will match"})
        .Operation("FollowRotation", &MatchRotation::FollowRotation);
}

} // namespace bl

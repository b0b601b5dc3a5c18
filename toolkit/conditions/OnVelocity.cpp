#include "toolkit/conditions/OnVelocity.h"

#include "engine/core/GameObject.h"

namespace bl {

void OnVelocity::OnCreate() {
    rigidBody_ = GetGameObject().GetComponent<Rigidbody>();
}

void OnVelocity::ResetBegun() {
    hasBegun_ = false;
}

void OnVelocity::OnUpdate(const Clock& /*clock*/) {
    const Rigidbody* body = rigidBody_.Get();
    if (!body)
        return;
    const float speed = glm::length(body->LinearVelocity());
    if (!hasBegun_ && speed > beginThreshold) {
        OnBegin.Invoke(this);
        hasBegun_ = true;
    }
    // Tested in the same frame on purpose: with the thresholds crossed over, one speed can begin
    // and end at once.
    if (hasBegun_ && speed < endThreshold) {
        OnEnd.Invoke(this);
        hasBegun_ = false;
    }
}

void OnVelocity::Reflect(TypeBuilder<OnVelocity>& type) {
    type.Requires("Rigidbody")
        .Field("beginThreshold", &OnVelocity::beginThreshold, {.tooltip = "The speed calls the begin event"})
        .Field("endThreshold", &OnVelocity::endThreshold, {.tooltip = "The speed calls the end event"})
        .Field("OnBegin", &OnVelocity::OnBegin)
        .Field("OnEnd", &OnVelocity::OnEnd)
        .Operation("ResetBegun", &OnVelocity::ResetBegun)
        .State("hasBegun", &OnVelocity::HasBegun);
}

} // namespace bl

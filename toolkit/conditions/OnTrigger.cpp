/*
 * Filters trigger callbacks by the tag of the other collider's object and forwards those that
 * pass.
 */
#include "toolkit/conditions/OnTrigger.h"

#include "engine/core/GameObject.h"

namespace bl {

void OnTrigger::OnTriggerEnter(Collider& other) {
    if (PassesTag(other))
        OnEnter.Invoke(other);
}

void OnTrigger::OnTriggerExit(Collider& other) {
    if (PassesTag(other))
        OnExit.Invoke(other);
}

bool OnTrigger::PassesTag(const Collider& other) const {
    // The empty test comes first, so without a required tag the other object is not looked at.
    // Otherwise the match must be exact.
    return requiredTag.empty() || other.GetGameObject().Tag() == requiredTag;
}

void OnTrigger::Reflect(TypeBuilder<OnTrigger>& type) {
    type.Field("requiredTag", &OnTrigger::requiredTag)
        .Field("OnEnter", &OnTrigger::OnEnter)
        .Field("OnExit", &OnTrigger::OnExit);
}

} // namespace bl

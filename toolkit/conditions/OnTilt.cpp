/*
 * Turns the angle between the object's up axis and world up into a 0..1 tilt on each update and
 * raises an event when the threshold test changes its result.
 */
#include "toolkit/conditions/OnTilt.h"

#include "engine/core/GameObject.h"

namespace bl {

float OnTilt::Tilt() const {
    const Vector3 up = GetTransform().Up();
    // On its side the dot product is 0, giving (0 + 1) * 0.5 = 0.5; the clamp absorbs rounding
    // just outside 0..1.
    return math::Clamp01((glm::dot(-up, math::Up()) + 1.0f) * 0.5f);
}

void OnTilt::OnUpdate(const Clock& /*clock*/) {
    const bool within = Tilt() >= threshold;
    // The stored result starts false, so an object already at the threshold raises OnBegin on its
    // first update.
    if (within == withinThreshold_)
        return;
    withinThreshold_ = within;
    if (within)
        OnBegin.Invoke(this);
    else
        OnEnd.Invoke(this);
}

void OnTilt::Reflect(TypeBuilder<OnTilt>& type) {
    type.Field("threshold", &OnTilt::threshold,
               {.tooltip = "Tilt range, 0 - 180 degrees", .limit = FieldLimit::Range(0, 1)})
        .Field("OnBegin", &OnTilt::OnBegin)
        .Field("OnEnd", &OnTilt::OnEnd)
        .State("withinThreshold", &OnTilt::WithinThreshold);
}

} // namespace bl

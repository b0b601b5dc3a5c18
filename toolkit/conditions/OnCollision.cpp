/*
 * Copies each reported collision into one reused record before raising the matching event, so
 * OnEnter and OnExit share that storage and the next report overwrites it.
 */
#include "toolkit/conditions/OnCollision.h"

namespace bl {

void OnCollision::OnCollisionEnter(const Collision& collision) {
    record_.collision = collision;
    OnEnter.Invoke(record_);
}

void OnCollision::OnCollisionExit(const Collision& collision) {
    record_.collision = collision;
    OnExit.Invoke(record_);
}

void OnCollision::Reflect(TypeBuilder<OnCollision>& type) {
    type.Field("OnEnter", &OnCollision::OnEnter).Field("OnExit", &OnCollision::OnExit);
}

} // namespace bl

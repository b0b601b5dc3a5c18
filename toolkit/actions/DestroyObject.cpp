/*
 * Starts one timed sequence when the component starts, and that sequence destroys the object once
 * its wait is over.
 */
#include "toolkit/actions/DestroyObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace bl {

void DestroyObject::OnStart() {
    StartSequence(DestroyAfterLifetime());
}

Sequence DestroyObject::DestroyAfterLifetime() {
    co_await Seconds(lifeTime);
    // Takes the whole object with its other components, not just this one.
    World::Current().Destroy(&GetGameObject());
}

void DestroyObject::Reflect(TypeBuilder<DestroyObject>& type) {
    type.Field("lifeTime", &DestroyObject::lifeTime, {.tooltip = "Time before destroying in seconds"});
}

} // namespace bl

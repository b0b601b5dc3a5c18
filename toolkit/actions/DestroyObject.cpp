#include "toolkit/actions/DestroyObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace bl {

void DestroyObject::OnStart() {
    // Scheduled on the world, not in a sequence of its own: deactivating the object would end
    // such a sequence, and the object would then never go.
    GetWorld().DestroyAfter(&GetGameObject(), lifeTime);
}

void DestroyObject::Reflect(TypeBuilder<DestroyObject>& type) {
    type.Field("lifeTime", &DestroyObject::lifeTime, {.tooltip = "Time before destroying in seconds"});
}

} // namespace bl

/*
 * Builds a copy of one named template and gives it the world pose of the spawn position, or of
 * this object when none is set. Copies accumulate; only the latest is remembered.
 */
#include "toolkit/actions/SpawnObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneFile.h"

namespace bl {

void SpawnObject::Spawn() {
    const Transform* at = spawnPosition.Get();
    if (!at)
        at = &GetTransform();
    GameObject* copy = Instantiate(originalObject);
    // A failed build leaves lastSpawned_ at the earlier copy.
    if (!copy)
        return;
    copy->GetTransform().SetPositionAndRotation(at->Position(), at->Rotation());
    lastSpawned_ = copy;
}

void SpawnObject::Reflect(TypeBuilder<SpawnObject>& type) {
    type.Field("originalObject", &SpawnObject::originalObject, {.tooltip = "The object that will be spawned"})
        .Field("spawnPosition", &SpawnObject::spawnPosition)
        .Operation("Spawn", &SpawnObject::Spawn);
}

} // namespace bl

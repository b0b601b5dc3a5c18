/*
 * Copies one named template and places the copy at `spawnPosition`, or at this object's own
 * transform when that is empty. Earlier copies are left alone; `lastSpawned_` simply moves on to
 * the newest.
 */
#include "toolkit/actions/SpawnObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneFile.h"

namespace bl {

void SpawnObject::Spawn() {
    const Transform* at = spawnPosition.Get();
    if (!at)
        at = &GetTransform();
    GameObject* copy = Instantiate(GetWorld(), originalObject);
    // A failed build returns before `lastSpawned_` is written, so it goes on referring to the copy
    // of the last successful call.
    if (!copy)
        return;
    copy->GetTransform().SetPositionAndRotation(at->Position(), at->Rotation());
    lastSpawned_ = copy;
}

namespace {

/// An unset `spawnPosition` becomes the component's own transform, as when it is added to an object.
void AdjustAfterLoad(SpawnObject& component, const SceneSetQuery& sceneSets) {
    if (!component.spawnPosition && !sceneSets(component, "spawnPosition"))
        component.spawnPosition = &component.GetTransform();
}

} // namespace

void SpawnObject::Reflect(TypeBuilder<SpawnObject>& type) {
    type.Field("originalObject", &SpawnObject::originalObject, {.tooltip = "The object that will be spawned", .check = &CheckTemplateName})
        .Field("spawnPosition", &SpawnObject::spawnPosition)
        .Operation("Spawn", &SpawnObject::Spawn)
        .AfterSceneLoad(&AdjustAfterLoad);
}

} // namespace bl

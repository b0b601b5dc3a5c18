/*
 * Builds copies of named templates and poses them at a spawn point. Operations that take or draw
 * an index store it first, and Create then reads it. The index stays selected for later calls, so
 * Spawn after SpawnAtIndex(2) copies entry 2 again. Only the replacing operations record their
 * copy in `currentObject_`, which is the one the next replacement destroys.
 */
#include "toolkit/actions/SpawnFromList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"

namespace bl {

GameObject* SpawnFromList::Create() {
    // Catches both an empty list and the unclamped index of SpawnAtIndex: with three entries, -1
    // and 3 make nothing.
    if (index_ < 0 || index_ >= static_cast<int>(originalObjects.size()))
        return nullptr;
    Transform* at = spawnPoint.Get();
    if (!at)
        at = &GetTransform();
    GameObject* copy = Instantiate(GetWorld(), originalObjects[static_cast<std::size_t>(index_)]);
    if (!copy)
        return nullptr;
    // The world pose is set before parenting; the `true` below then keeps it, so the copy does not
    // shift when it becomes a child.
    copy->GetTransform().SetPositionAndRotation(at->Position(), at->Rotation());
    if (attachToSpawnPoint)
        copy->GetTransform().SetParent(at, true);
    return copy;
}

int SpawnFromList::ClampedIndex(int value) const {
    return math::ClampIndex(value, static_cast<int>(originalObjects.size()));
}

void SpawnFromList::Spawn() {
    Create();
}

void SpawnFromList::SpawnAndReplace() {
    GameObject* copy = Create();
    // This also runs when Create made nothing: the previous copy is still destroyed and
    // `currentObject_` ends up empty.
    if (GameObject* previous = currentObject_.Get())
        GetWorld().Destroy(previous);
    currentObject_ = copy;
}

void SpawnFromList::SpawnRandom() {
    // An empty list would ask for a number from 0 to -1; returning here also leaves the stored
    // index as it was.
    if (originalObjects.empty())
        return;
    index_ = GetWorld().Rng().Range(0, static_cast<int>(originalObjects.size()) - 1);
    Create();
}

void SpawnFromList::SpawnAtIndex(int value) {
    index_ = value;
    Create();
}

void SpawnFromList::SpawnAtDropdownIndex(int selected) {
    // Unlike in SpawnAtIndex, a value past the end still spawns: with three entries, 7 selects
    // entry 2.
    index_ = ClampedIndex(selected);
    Create();
}

void SpawnFromList::SpawnAndReplaceAtDropdownIndex(int value) {
    index_ = ClampedIndex(value);
    SpawnAndReplace();
}

namespace {

/// An unset `spawnPoint` becomes the component's own transform, as when it is added to an object.
void AdjustAfterLoad(SpawnFromList& component, const SceneSetQuery& sceneSets) {
    // A spawn point that the scene sets but leaves empty stays empty here; Create falls back to
    // the same transform in that case.
    if (!component.spawnPoint && !sceneSets(component, "spawnPoint"))
        component.spawnPoint = &component.GetTransform();
}

} // namespace

void SpawnFromList::Reflect(TypeBuilder<SpawnFromList>& type) {
    type.Field("originalObjects", &SpawnFromList::originalObjects,
               {.tooltip = "List of objects that are spawned", .check = &CheckTemplateName})
        .Field("spawnPoint", &SpawnFromList::spawnPoint,
               {.tooltip = "Transform for how the object will be spawned"})
        .Field("attachToSpawnPoint", &SpawnFromList::attachToSpawnPoint,
               {.tooltip = "Will the spawned object be childed to the point?"})
        .Operation("Spawn", &SpawnFromList::Spawn)
        .Operation("SpawnAndReplace", &SpawnFromList::SpawnAndReplace)
        .Operation("SpawnRandom", &SpawnFromList::SpawnRandom)
        .Operation("SpawnAtIndex", &SpawnFromList::SpawnAtIndex)
        .Operation("SpawnAtDropdownIndex", &SpawnFromList::SpawnAtDropdownIndex)
        .Operation("SpawnAndReplaceAtDropdownIndex", &SpawnFromList::SpawnAndReplaceAtDropdownIndex)
        .State("index", &SpawnFromList::Index)
        .State("currentObject", &SpawnFromList::CurrentObject)
        .AfterSceneLoad(&AdjustAfterLoad);
}

} // namespace bl

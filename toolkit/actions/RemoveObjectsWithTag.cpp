/*
 * Gathers the tagged objects into a list before destroying them, so the search is over when the
 * first one goes.
 */
#include "toolkit/actions/RemoveObjectsWithTag.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace bl {

void RemoveObjectsWithTag::RemoveObjects(std::string tag) {
    World& world = GetWorld();
    found_.clear();
    world.FindAllWithTag(tag, found_);
    for (GameObject* object : found_)
        world.Destroy(object);
    // Leaves no pointers to destroyed objects behind between calls.
    found_.clear();
}

void RemoveObjectsWithTag::Reflect(TypeBuilder<RemoveObjectsWithTag>& type) {
    type.Operation("RemoveObjects", &RemoveObjectsWithTag::RemoveObjects);
}

} // namespace bl

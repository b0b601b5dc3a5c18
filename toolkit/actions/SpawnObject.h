#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Makes a copy of a template at `spawnPosition` each time Spawn is called.
class SpawnObject : public Component {
public:
    /// = "". Name of the template file to copy ("The object that will be spawned").
    std::string originalObject;
    /// = none. Position and rotation of each copy; none means this object's own transform.
    Ref<Transform> spawnPosition;

    /// Makes one copy; nothing when the template cannot be built (the loader logs why).
    void Spawn();
    /// The copy made by the last Spawn, none before.
    GameObject* LastSpawned() const { return lastSpawned_.Get(); }

    static void Reflect(TypeBuilder<SpawnObject>& type);

private:
    Ref<GameObject> lastSpawned_;
};

} // namespace bl

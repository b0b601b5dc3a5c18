#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

#include <string>
#include <vector>

namespace bl {

/// Makes copies of one of several templates at `spawnPoint`: the selected one, a random one or
/// one chosen by index. The replacing operations destroy the copy they made last; the others
/// leave every copy they made alone.
class SpawnFromList : public Component {
public:
    /// = []. Names of the template files ("List of objects that are spawned").
    std::vector<std::string> originalObjects;
    /// = none. Position and rotation of each copy ("Transform for how the object will be
    /// spawned"); none means this object's own transform.
    Ref<Transform> spawnPoint;
    /// = false. Copies become children of the spawn point, keeping their world pose ("Will the
    /// spawned object be childed to the point?").
    bool attachToSpawnPoint = false;

    /// Copies the selected template.
    void Spawn();
    /// Copies the selected template, then destroys the copy of the last replacing spawn.
    void SpawnAndReplace();
    /// Selects a random template (the world's seeded source), then copies it.
    void SpawnRandom();
    /// Selects `value` as it is (an index outside the list makes nothing), then copies.
    void SpawnAtIndex(int value);
    /// Selects the entry chosen in a drop-down list, clamped to the list, then copies. The
    /// selected entry arrives as its index.
    void SpawnAtDropdownIndex(int selected);
    /// Selects `value` clamped to the list, then as SpawnAndReplace.
    void SpawnAndReplaceAtDropdownIndex(int value);

    /// The selected template.
    int Index() const { return index_; }
    /// The copy made by the last replacing spawn, none before (or once destroyed).
    GameObject* CurrentObject() const { return currentObject_.Get(); }

    static void Reflect(TypeBuilder<SpawnFromList>& type);

private:
    GameObject* Create();
    int ClampedIndex(int value) const;

    Ref<GameObject> currentObject_;
    int index_ = 0;
};

} // namespace bl

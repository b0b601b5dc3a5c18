#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

#include <vector>

namespace bl {

/// Destroys every active object that carries a given tag (clearing away spawned balls).
class RemoveObjectsWithTag : public Component {
public:
    /// Destroys every active object of the loaded scenes tagged `tag`.
    void RemoveObjects(std::string tag);

    static void Reflect(TypeBuilder<RemoveObjectsWithTag>& type);

private:
    std::vector<GameObject*> found_;
};

} // namespace bl

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Loads scenes from event hooks: a named one, or the active one again. The load replaces the
/// open scenes at the end of the frame.
class LoadScene : public Component {
public:
    /// Loads the named scene in place of the open ones (an unknown name is logged and changes
    /// nothing).
    void LoadSceneUsingName(std::string sceneName);
    /// Loads the active scene again, by its name.
    void ReloadCurrentScene();

    static void Reflect(TypeBuilder<LoadScene>& type);
};

} // namespace bl

#pragma once
#include <string>
#include <vector>

namespace bl {

class GameObject;
class World;

/// How a scene was loaded. Loads by name replace the current scene (single).
enum class LoadSceneMode { Single, Additive };

/// Value handle of a scene of a world. A handle stays comparable after its scene is unloaded,
/// and then reads as not loaded; the none handle is not valid.
struct Scene {
    int id = 0;
    /// The world whose scene this is (null for the none handle).
    World* world = nullptr;

    bool IsValid() const;
    bool IsLoaded() const;
    /// Empty for an invalid handle.
    const std::string& Name() const;
    /// The file the scene was read from (empty for scenes made in code).
    const std::string& Path() const;
    /// The scene's root objects in creation order.
    void GetRootObjects(std::vector<GameObject*>& out) const;

    bool operator==(const Scene&) const = default;
};

} // namespace bl

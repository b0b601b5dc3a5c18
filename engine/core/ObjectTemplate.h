#pragma once
#include <memory>
#include <vector>

namespace bl {

class GameObject;
class World;

/// A tree of objects read from an asset file other than a template file (a model's node tree).
/// Scenes and Instantiate use it as they use a template file, naming the asset by its path below
/// the assets folder with its extension ("template": "models/crawler.glb"); the asset cache's
/// loaders of ObjectTemplate read such files.
class ObjectTemplate {
public:
    virtual ~ObjectTemplate() = default;
    /// Builds a fresh copy of the tree as detached objects of `world`, appended to `objects`
    /// parents before children, and returns its root. Cannot fail: the file was checked whole
    /// when it was read.
    virtual GameObject& Build(World& world, std::vector<std::unique_ptr<GameObject>>& objects) const = 0;
};

} // namespace bl

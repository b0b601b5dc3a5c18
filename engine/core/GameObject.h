#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace bl {

class World;

/// A named object of a scene: a transform, components, a tag, a layer and an active flag.
/// Make objects with World::CreateObject; destroy them with World::Destroy.
class GameObject final : public Object {
public:
    explicit GameObject(std::string name);
    ~GameObject() override;

    Transform& GetTransform() const { return *transform_; }
    /// Renames the object; its components carry the object's name, so they are renamed too.
    void SetName(std::string name);

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    /// Object layer, 0..31.
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates; components below run their enable/disable hooks.
    void SetActive(bool active);

    /// "Root/Parent/Name": the names from the root down.
    std::string Path() const;
    /// The scene the object belongs to: its root's scene.
    Scene GetScene() const;
    /// The world the object belongs to (set when it is made, detached objects included).
    World& GetWorld() const { return *world_; }
    World* TryWorld() const { return world_; }
    /// Taken into its world's scenes (false for a detached object while a scene is built).
    bool InWorld() const { return inWorld_; }
    /// Marked for destruction; reads as none through references already.
    bool IsDestroyed() const { return destroyed_; }

    /// Adds a component; runs its OnCreate and OnEnable when the object is active in the hierarchy.
    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->SetFrameHooks(FrameHooksOf<T>());
        T& result = *component;
        Attach(std::move(component));
        return result;
    }
    /// Adds an already made component (scene loading, reflection).
    Component& AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// The first component of type T on this object, or nullptr.
    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsDestroyed())
                return typed;
        return nullptr;
    }
    /// Appends every component of type T on this object, in component order.
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsDestroyed())
                out.push_back(typed);
    }
    /// On this object, else the nearest ancestor that has one.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (Transform* t = transform_; t; t = t->Parent()) {
            GameObject& object = t->GetGameObject();
            if (!includeInactive && !object.ActiveInHierarchy() && &object != this)
                continue;
            if (T* found = object.GetComponent<T>())
                return found;
        }
        return nullptr;
    }
    /// On this object, else the first in a depth-first walk of the descendants. Inactive
    /// descendants are skipped unless `includeInactive`.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (T* own = GetComponent<T>())
            return own;
        for (Transform* child : transform_->Children()) {
            GameObject& object = child->GetGameObject();
            if (!includeInactive && !object.ActiveInHierarchy())
                continue;
            if (T* found = object.GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return nullptr;
    }
    /// Every component of type T on this object and below, depth first in component order.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        GetComponents(out);
        for (Transform* child : transform_->Children()) {
            GameObject& object = child->GetGameObject();
            if (!includeInactive && !object.ActiveInHierarchy())
                continue;
            object.GetComponentsInChildren(out, includeInactive);
        }
    }

private:
    friend class World;
    friend class Transform;
    friend class Component;

    Component& Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy(bool parentActive);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    /// Owned by a world and taking part in the frame (false while a scene file is being built).
    bool inWorld_ = false;
    /// Scene of a root object; children take their root's.
    int sceneId_ = 0;
    World* world_ = nullptr;
};

} // namespace bl

#include "engine/core/GameObject.h"

#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

namespace bl {

GameObject::GameObject(std::string name) {
    SetName(std::move(name));
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform->ShareName(*this);
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::SetName(std::string name) {
    Object::SetName(std::move(name));
    for (const auto& component : components_)
        component->ShareName(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& result = *component;
    result.gameObject_ = this;
    result.ShareName(*this);
    // Its hooks learn whose they are, so that a warning about one can name it.
    if (const TypeInfo* type = TypeRegistry::Get().TypeOf(result))
        for (const FieldInfo& field : type->fields)
            if (field.hookOf)
                field.hookOf(result).SetOwner(result);
    components_.push_back(std::move(component));
    if (world_)
        result.OnAttach();
    if (inWorld_ && activeInHierarchy_ && world_)
        world_->ActivateComponent(result);
    return result;
}

Scene GameObject::GetScene() const {
    const GameObject* root = &transform_->Root().GetGameObject();
    return Scene{root->sceneId_, world_};
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    if (!inWorld_)
        return;
    Transform* parent = transform_->Parent();
    RefreshActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
    if (world_ && world_->GetTrace().Enabled())
        world_->GetTrace().Emit(active ? "object_activated" : "object_deactivated", {{"object", Path()}});
}

std::string GameObject::Path() const {
    // Written from the end into a string sized once: prepending each ancestor would copy the
    // whole path per level.
    std::size_t length = Name().size();
    for (const Transform* t = transform_->Parent(); t; t = t->Parent())
        length += t->ObjectName().size() + 1;
    std::string path(length, '/');
    std::size_t end = length;
    for (const Transform* t = transform_; t; t = t->Parent()) {
        const std::string& name = t->ObjectName();
        end -= name.size();
        path.replace(end, name.size(), name);
        if (end > 0)
            --end; // the '/' before it
    }
    return path;
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    // An unchanged state ends the walk here: a child with activeSelf_ false stays inactive when
    // its parent is activated, and its whole subtree is left alone.
    if (now == activeInHierarchy_)
        return;
    activeInHierarchy_ = now;
    // Components first, then children; indices because hooks may add components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& component = *components_[i];
        if (&component == transform_)
            continue;
        if (now)
            world_->ActivateComponent(component);
        else
            world_->DeactivateComponent(component, true);
        if (activeInHierarchy_ != now)
            return; // a hook flipped the state again; that call has done the rest
    }
    const auto& children = transform_->Children();
    // Passes the current member rather than the local value, so if a child's hook flips this
    // object, later children get the newer state.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->GetGameObject().RefreshActiveInHierarchy(activeInHierarchy_);
}

} // namespace bl

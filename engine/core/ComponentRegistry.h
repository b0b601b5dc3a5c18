#pragma once
#include "engine/core/Object.h"

#include <algorithm>
#include <vector>

namespace bl {

class World;

/// The enabled components of type T in one world, in the order they were enabled: a world
/// service (World::Service<ComponentRegistry<T>>()), so a search over them never meets another
/// world's. A component adds itself when enabled and takes itself off when disabled.
template <class T> class ComponentRegistry {
public:
    explicit ComponentRegistry(World& /*world*/) {}

    /// Appends the component unless it is listed already.
    void Add(T& component) {
        const ObjectId id = component.Id();
        if (std::none_of(items_.begin(), items_.end(), [&](const Ref<T>& entry) { return entry.Id() == id; }))
            items_.emplace_back(&component);
    }
    void Remove(const T& component) {
        const ObjectId id = component.Id();
        std::erase_if(items_, [&](const Ref<T>& entry) { return !entry || entry.Id() == id; });
    }
    /// Entries read as none once their component is destroyed, until it is taken off.
    const std::vector<Ref<T>>& All() const { return items_; }

private:
    std::vector<Ref<T>> items_;
};

} // namespace bl

#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace bl::physics {

/// The first rigid body that `accept` takes on the object of `from` or on its nearest ancestor,
/// or nullptr. A collider belongs to the body this finds.
template <class Accept> Rigidbody* FindBodyAbove(const Transform& from, Accept&& accept) {
    for (const Transform* t = &from; t; t = t->Parent())
        for (const auto& component : t->GetGameObject().Components())
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && accept(*body))
                return body;
    return nullptr;
}

} // namespace bl::physics

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "toolkit/conditions/CollisionRecord.h"

namespace bl {

/// Turns its object so that its up direction is the reverse of the first contact normal of a
/// collision: bind it to OnCollision.OnEnter to make an object settle flat against what it hits.
class StickToObject : public Component {
public:
    /// Sets the object's up to the reverse of the first contact's normal; nothing without a
    /// record or without contacts.
    void AlignWithSurface(const CollisionRecord* collision);
    /// The same for a collision record read directly from a physics report.
    void AlignWithCollision(const Collision& collision);

    static void Reflect(TypeBuilder<StickToObject>& type);
};

} // namespace bl

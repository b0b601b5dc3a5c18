#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "toolkit/conditions/CollisionRecord.h"

namespace bl {

/// Turns its object so that its up direction is the reverse of the first contact normal of a
/// collision. Bound to the OnCollision.OnEnter of a surface, whose contact normals point from
/// the arriving object into the surface, it stands the object up along the surface's normal.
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

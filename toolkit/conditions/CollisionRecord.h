#pragma once
#include "engine/core/Object.h"
#include "engine/physics/Collision.h"

namespace bl {

/// A collision report held as an engine object, so that a scene's hook binding can hand it to
/// an operation that takes an object (operations receive objects, never plain records). The
/// record is refilled at each report of its owner; read it during the hook's raise.
class CollisionRecord final : public Object {
public:
    /// The other side and the contact points, as the physics report gave them.
    Collision collision;
};

} // namespace bl

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"

namespace bl {

/// Switches the rigid body on its object between simulated and held: DisablePhysics freezes it
/// in place, EnablePhysics lets it fall again with the collision detection it had at creation.
/// Requires a Rigidbody on the same object.
class ApplyPhysics : public Component {
public:
    /// Restores the collision detection found at creation, turns gravity on, makes the body
    /// simulated.
    void EnablePhysics();
    /// Sets discrete collision detection, turns gravity off, makes the body kinematic.
    void DisablePhysics();

    void OnCreate() override;

    static void Reflect(TypeBuilder<ApplyPhysics>& type);

private:
    Ref<Rigidbody> rigidBody_;
    CollisionDetectionMode originalMode_ = CollisionDetectionMode::Discrete;
};

} // namespace bl

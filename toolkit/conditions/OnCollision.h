#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "toolkit/conditions/CollisionRecord.h"

namespace bl {

/// Relays the collisions of the solid collider on its object: OnEnter when one starts and OnExit
/// when it ends, each with the collision record. No filter.
class OnCollision : public Component {
public:
    /// Raised with the record of the collision (valid during the raise).
    struct CollisionEvent : CallbackList<const CollisionRecord&> {};

    /// Raised when a collision starts.
    CollisionEvent OnEnter;
    /// Raised when a collision ends.
    CollisionEvent OnExit;

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

    static void Reflect(TypeBuilder<OnCollision>& type);

private:
    // Copy assignment keeps the contact list's storage, so repeated reports stop allocating.
    CollisionRecord record_;
};

} // namespace bl

/*
 * Switches a rigid body between simulated and held. OnCreate must run first, as it finds the body
 * and its detection mode; without a body both operations do nothing.
 */
#include "toolkit/actions/ApplyPhysics.h"

#include "engine/core/GameObject.h"

namespace bl {

void ApplyPhysics::OnCreate() {
    rigidBody_ = GetGameObject().GetComponent<Rigidbody>();
    if (const Rigidbody* body = rigidBody_.Get())
        originalMode_ = body->GetCollisionDetectionMode();
}

// Only the detection mode is restored. Gravity is turned on and kinematic off whatever they were
// at creation, so a body that began kinematic becomes simulated.
void ApplyPhysics::EnablePhysics() {
    Rigidbody* body = rigidBody_.Get();
    if (!body)
        return;
    body->SetCollisionDetectionMode(originalMode_);
    body->SetUseGravity(true);
    body->SetKinematic(false);
}

void ApplyPhysics::DisablePhysics() {
    Rigidbody* body = rigidBody_.Get();
    if (!body)
        return;
    // Continuous detection is for fast simulated bodies; a held body needs only the discrete kind.
    body->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
    body->SetUseGravity(false);
    body->SetKinematic(true);
}

void ApplyPhysics::Reflect(TypeBuilder<ApplyPhysics>& type) {
    type.Requires("Rigidbody")
        .Operation("EnablePhysics", &ApplyPhysics::EnablePhysics)
        .Operation("DisablePhysics", &ApplyPhysics::DisablePhysics);
}

} // namespace bl

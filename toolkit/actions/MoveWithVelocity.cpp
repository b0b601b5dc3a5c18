/*
 * Turns three separately set axis speeds into one velocity for the sibling rigid body. The setters
 * only store one component each and the physics step reads all three together, so a value stays in
 * force until it is set again, even to zero.
 */
#include "toolkit/actions/MoveWithVelocity.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace bl {

void MoveWithVelocity::OnCreate() {
    rigidBody_ = GetGameObject().GetComponent<Rigidbody>();
}

void MoveWithVelocity::SetRightVelocity(float value) {
    inputVelocity_.x = value;
}

void MoveWithVelocity::SetUpVelocity(float value) {
    inputVelocity_.y = value;
}

void MoveWithVelocity::SetForwardVelocity(float value) {
    inputVelocity_.z = value;
}

void MoveWithVelocity::OnFixedUpdate(const Clock& /*clock*/) {
    Rigidbody* body = rigidBody_.Get();
    if (!body)
        return;
    const Transform* axes = origin.Get();
    if (!axes)
        axes = &GetTransform();
    // Rotation only: a scaled origin must not change the speed.
    const Vector3 target = axes->TransformDirection(inputVelocity_ * speed);
    // Adds just the missing difference: a body moving at 1 towards a target of 3 gets 2. A zero
    // request therefore brakes the body, falling included, and VelocityChange keeps the result
    // independent of mass.
    body->AddForce(target - body->LinearVelocity(), ForceMode::VelocityChange);
}

namespace {

/// An unset `origin` becomes the component's own transform, as when it is added to an object.
void AdjustAfterLoad(MoveWithVelocity& component, const SceneSetQuery& sceneSets) {
    // An origin the scene itself sets to none stays none; OnFixedUpdate then falls back to the
    // same transform.
    if (!component.origin && !sceneSets(component, "origin"))
        component.origin = &component.GetTransform();
}

} // namespace

void MoveWithVelocity::Reflect(TypeBuilder<MoveWithVelocity>& type) {
    type.Requires("Rigidbody")
        .Field("speed", &MoveWithVelocity::speed, {.tooltip = "The speed at which the object is moved"})
        .Field("origin", &MoveWithVelocity::origin, {.tooltip = "Controls the direction of movement"})
        .Operation("SetRightVelocity", &MoveWithVelocity::SetRightVelocity)
        .Operation("SetUpVelocity", &MoveWithVelocity::SetUpVelocity)
        .Operation("SetForwardVelocity", &MoveWithVelocity::SetForwardVelocity)
        .State("inputVelocity", &MoveWithVelocity::InputVelocity)
        .AfterSceneLoad(&AdjustAfterLoad);
}

} // namespace bl

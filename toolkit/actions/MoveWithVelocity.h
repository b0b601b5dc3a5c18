#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"

namespace bl {

/// Drives the rigid body on its object at a requested velocity: three float operations set the
/// velocity along the right, up and forward axes of `origin`, and every physics step the body's
/// velocity is made that, times `speed`. Requires a Rigidbody on the same object.
class MoveWithVelocity : public Component {
public:
    /// = 1. Factor on the requested velocity ("The speed at which the object is moved").
    float speed = 1.0f;
    /// = none. Whose axes give the directions ("Controls the direction of movement"); none means
    /// this object's own transform.
    Ref<Transform> origin;

    /// The requested velocity along origin's right axis, before `speed`.
    void SetRightVelocity(float value);
    /// Along origin's up axis.
    void SetUpVelocity(float value);
    /// Along origin's forward axis.
    void SetForwardVelocity(float value);
    /// The requested velocity per axis of origin, before `speed`.
    Vector3 InputVelocity() const { return inputVelocity_; }

    void OnCreate() override;
    void OnFixedUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<MoveWithVelocity>& type);

private:
    Vector3 inputVelocity_{0.0f};
    Ref<Rigidbody> rigidBody_;
};

} // namespace bl

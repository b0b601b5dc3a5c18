#include "toolkit/actions/RotateObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace bl {

void RotateObject::SetIsRotating(bool value) {
    isRotating_ = value;
}

void RotateObject::Begin() {
    isRotating_ = true;
}

void RotateObject::End() {
    isRotating_ = false;
}

void RotateObject::ToggleRotate() {
    isRotating_ = !isRotating_;
}

void RotateObject::SetSpeed(float value) {
    sensitivity = math::Clamp01(value);
    isRotating_ = sensitivity * speed != 0.0f;
}

void RotateObject::OnUpdate(const Clock& clock) {
    if (!isRotating_)
        return;
    Transform& own = GetTransform();
    // The axis is given in the object's own space with the components of its world up: for an
    // object that is not tilted that is simply its up axis.
    const Vector3 axis = own.Up();
    const float degrees = sensitivity * speed * clock.deltaTime;
    own.SetLocalRotation(own.LocalRotation() * math::AngleAxis(degrees, axis));
}

void RotateObject::Reflect(TypeBuilder<RotateObject>& type) {
    type.Field("sensitivity", &RotateObject::sensitivity,
               {.tooltip = "The value at which the speed is applied", .limit = FieldLimit::Range(0, 1)})
        .Field("speed", &RotateObject::speed, {.tooltip = "The max speed of the rotation"})
        .Operation("SetIsRotating", &RotateObject::SetIsRotating)
        .Operation("Begin", &RotateObject::Begin)
        .Operation("End", &RotateObject::End)
        .Operation("ToggleRotate", &RotateObject::ToggleRotate)
        .Operation("SetSpeed", &RotateObject::SetSpeed)
        .State("isRotating", &RotateObject::IsRotating);
}

} // namespace bl

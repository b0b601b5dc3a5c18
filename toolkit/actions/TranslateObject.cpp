/*
 * Moves its object in two ways: the Translate operations add a step along the object's own axes to
 * its world position, and the SetLocal operations overwrite one coordinate relative to the parent.
 * OnStart records the pose that ResetToStartingPosition restores.
 */
#include "toolkit/actions/TranslateObject.h"

#include "engine/core/GameObject.h"

namespace bl {

void TranslateObject::OnStart() {
    // A reset before this has run would apply the member defaults instead of the real pose.
    startPos_ = GetTransform().Position();
    startRot_ = GetTransform().Rotation();
}

void TranslateObject::TranslateX(float amount) {
    Transform& own = GetTransform();
    // Steps accumulate and follow the current rotation. From (1, 0, 0) with right pointing to (0,
    // 0, 1), an amount of 2 gives (1, 0, 2).
    own.SetPosition(own.Position() + own.Right() * amount);
}

void TranslateObject::TranslateY(float amount) {
    Transform& own = GetTransform();
    own.SetPosition(own.Position() + own.Up() * amount);
}

void TranslateObject::TranslateZ(float amount) {
    Transform& own = GetTransform();
    own.SetPosition(own.Position() + own.Forward() * amount);
}

void TranslateObject::SetLocalXPosition(float value) {
    // The whole vector is read and written back so that the other two coordinates survive.
    Vector3 local = GetTransform().LocalPosition();
    local.x = value;
    GetTransform().SetLocalPosition(local);
}

void TranslateObject::SetLocalYPosition(float value) {
    Vector3 local = GetTransform().LocalPosition();
    local.y = value;
    GetTransform().SetLocalPosition(local);
}

void TranslateObject::SetLocalZPosition(float value) {
    Vector3 local = GetTransform().LocalPosition();
    local.z = value;
    GetTransform().SetLocalPosition(local);
}

void TranslateObject::ResetToStartingPosition() {
    // World values are restored, so the object returns to the same place even if its parent has
    // moved.
    GetTransform().SetPositionAndRotation(startPos_, startRot_);
}

void TranslateObject::Reflect(TypeBuilder<TranslateObject>& type) {
    type.Operation("TranslateX", &TranslateObject::TranslateX)
        .Operation("TranslateY", &TranslateObject::TranslateY)
        .Operation("TranslateZ", &TranslateObject::TranslateZ)
        .Operation("SetLocalXPosition", &TranslateObject::SetLocalXPosition)
        .Operation("SetLocalYPosition", &TranslateObject::SetLocalYPosition)
        .Operation("SetLocalZPosition", &TranslateObject::SetLocalZPosition)
        .Operation("ResetToStartingPosition", &TranslateObject::ResetToStartingPosition);
}

} // namespace bl

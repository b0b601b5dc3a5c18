/*
 * Rebuilds its object's rotation on each update from the camera's position, mixing fresh angles
 * with those stored on creation.
 */
#include "toolkit/actions/LookAtPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/xr/XROrigin.h"

namespace bl {

void LookAtPlayer::OnCreate() {
    if (const XROrigin* rig = GetWorld().FindFirstOfType<XROrigin>())
        cameraObject_ = rig->CameraTransform();
    originalRotation_ = GetTransform().EulerAngles();
}

void LookAtPlayer::OnUpdate(const Clock& /*clock*/) {
    // The rig is searched for only in OnCreate, so without a camera from then the rotation is left
    // untouched.
    const Transform* camera = cameraObject_.Get();
    if (!camera)
        return;
    Transform& own = GetTransform();
    const Vector3 direction = own.Position() - camera->Position();
    const Vector3 look = math::EulerAngles(math::LookRotation(direction, own.Up()));
    // With only lookY set, look angles (10, 40, 0) and original angles (0, 90, 0) give (0, 40, 0).
    own.SetRotation(math::Euler(lookX ? look.x : originalRotation_.x, lookY ? look.y : originalRotation_.y,
                                lookZ ? look.z : originalRotation_.z));
}

void LookAtPlayer::Reflect(TypeBuilder<LookAtPlayer>& type) {
    type.Field("lookX", &LookAtPlayer::lookX, {.tooltip = "Follow x axis"})
        .Field("lookY", &LookAtPlayer::lookY, {.tooltip = "Follow y axis"})
        .Field("lookZ", &LookAtPlayer::lookZ, {.tooltip = "Follow z axis"});
}

} // namespace bl

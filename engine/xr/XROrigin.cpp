/*
 * Moves and turns a player rig by its origin object while reasoning about the head. The turning
 * methods take the head's position as pivot and carry the origin around it, so the camera's own
 * transform is never written. MatchOriginUpCameraForward builds on the other two turns, first the
 * tilt, then the heading. Without a camera the origin stands in for the head.
 */
#include "engine/xr/XROrigin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace bl {

Transform& XROrigin::OriginTransform() const {
    GameObject* origin = originBaseGameObject.Get();
    return origin ? origin->GetTransform() : GetTransform();
}

Transform* XROrigin::CameraTransform() const {
    Camera* head = camera.Get();
    return head ? &head->GetTransform() : nullptr;
}

Vector3 XROrigin::CameraPosition() const {
    Transform* head = CameraTransform();
    return head ? head->Position() : OriginTransform().Position();
}

void XROrigin::RotateAroundCameraUsingOriginUp(float degrees) {
    Transform& origin = OriginTransform();
    const Quaternion turn = math::AngleAxis(degrees, origin.Up());
    // Read before the origin moves, since the head moves along with it.
    const Vector3 pivot = CameraPosition();
    // Swings the origin around the pivot: with the head at (1, 0, 0), the origin at zero and a
    // half turn about y, the origin lands at (2, 0, 0). Normalizing stops rounding errors from
    // building up over many turns.
    origin.SetPositionAndRotation(pivot + turn * (origin.Position() - pivot),
                                  glm::normalize(turn * origin.Rotation()));
}

void XROrigin::MatchOriginUp(const Vector3& up) {
    Transform& origin = OriginTransform();
    const Quaternion turn = math::FromToRotation(origin.Up(), up);
    const Vector3 pivot = CameraPosition();
    origin.SetPositionAndRotation(pivot + turn * (origin.Position() - pivot),
                                  glm::normalize(turn * origin.Rotation()));
}

void XROrigin::MatchOriginUpCameraForward(const Vector3& up, const Vector3& forward) {
    // Comes first because it also turns the head; the forward read below must be the one after the
    // tilt.
    MatchOriginUp(up);
    Transform* head = CameraTransform();
    const Vector3 normal = math::Normalize(up);
    const Vector3 headForward = head ? head->Forward() : OriginTransform().Forward();
    // Taking away the part along the normal leaves the heading in the floor plane.
    const Vector3 from = headForward - normal * glm::dot(headForward, normal);
    const Vector3 to = forward - normal * glm::dot(forward, normal);
    // Looking straight along the normal leaves no heading to turn from or to. The rig then keeps
    // just the new up.
    if (math::Normalize(from) == Vector3(0.0f) || math::Normalize(to) == Vector3(0.0f))
        return;
    // The origin's up now matches `normal`, so the angle is measured about the same axis the rig
    // turns on.
    RotateAroundCameraUsingOriginUp(math::SignedAngle(from, to, normal));
}

void XROrigin::MoveCameraToWorldLocation(const Vector3& worldPosition) {
    Transform& origin = OriginTransform();
    // Shifts the origin by what the head lacks: a head at (1, 2, 0) sent to (5, 2, 0) moves it by
    // (4, 0, 0).
    origin.SetPosition(origin.Position() + (worldPosition - CameraPosition()));
}

XROrigin* XROrigin::FindFor(const Component& component) {
    if (XROrigin* own = component.GetGameObject().GetComponentInParent<XROrigin>(true))
        return own;
    World& world = component.GetWorld();
    if (XROrigin* active = world.FindFirstOfType<XROrigin>())
        return active;
    return world.FindFirstOfType<XROrigin>(true);
}

void XROrigin::OnCreate() {
    // A camera that is already assigned is kept.
    if (!camera)
        camera = GetGameObject().GetComponentInChildren<Camera>(true);
}

void XROrigin::Reflect(TypeBuilder<XROrigin>& type) {
    type.Field("originBaseGameObject", &XROrigin::originBaseGameObject)
        .Field("cameraFloorOffsetObject", &XROrigin::cameraFloorOffsetObject)
        .Field("camera", &XROrigin::camera)
        .SinglePerObject();
}

} // namespace bl

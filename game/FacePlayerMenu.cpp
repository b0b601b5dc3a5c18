/*
 * Places an object at an offset from a head transform and turns it to face that head.
 * `OnLateUpdate` drives it: it makes sure a head is known, takes the target point from
 * `GetDesiredPosition`, eases the position towards it, then derives the facing from the position
 * just set. The head is looked up at creation and again on each late update while none is held, so
 * a main camera that appears later is still picked up.
 */
#include "game/FacePlayerMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace bl {
namespace {

/// Removes the component along world up.
Vector3 Flatten(const Vector3& v) {
    return {v.x, 0.0f, v.z};
}

float SquaredLength(const Vector3& v) {
    return glm::dot(v, v);
}

} // namespace

void FacePlayerMenu::OnCreate() {
    ResolveTargetCamera();
}

bool FacePlayerMenu::ResolveTargetCamera() {
    if (targetCamera)
        return true;
    Camera* main = Camera::Main(GetWorld());
    if (!main)
        return false;
    targetCamera = &main->GetTransform();
    return true;
}

Vector3 FacePlayerMenu::GetDesiredPosition() const {
    const Transform* head = targetCamera.Get();
    if (!head)
        return GetTransform().Position();
    // Without flattening, a head pitched 60 degrees down would put an offset of z = 2 only 1 m
    // ahead and about 1.7 m lower.
    Vector3 forward = head->Forward();
    Vector3 right = head->Right();
    if (horizontalOnly) {
        forward = Flatten(forward);
        right = Flatten(right);
        // Looking straight up or down leaves no horizontal heading: fall back to the world's.
        if (SquaredLength(forward) <= 0.0001f)
            forward = math::Forward();
        if (SquaredLength(right) <= 0.0001f)
            right = math::Right();
        // Flattening shortens the axes, so they are brought back to unit length; otherwise the
        // menu would creep closer as the head tilts.
        forward = math::Normalize(forward);
        right = math::Normalize(right);
    }
    return head->Position() + right * localOffset.x + math::Up() * localOffset.y + forward * localOffset.z;
}

void FacePlayerMenu::OnLateUpdate(const Clock& clock) {
    if (!ResolveTargetCamera())
        return;
    const Transform* head = targetCamera.Get();
    if (!head)
        return;
    Transform& transform = GetTransform();
    const float deltaTime = clock.deltaTime;

    const Vector3 current = transform.Position();
    const Vector3 desired = followPosition ? GetDesiredPosition() : current;
    Vector3 position = desired;
    if (positionSmoothSpeed > 0.0f) {
        // The exponential makes the result independent of the frame rate: at speed 8, one step of
        // 1/60 s covers about 12.5% of the gap, and two steps of 1/120 s cover the same.
        const float k = math::Clamp01(1.0f - std::exp(-positionSmoothSpeed * deltaTime));
        position = current + (desired - current) * k;
    }
    transform.SetPosition(position);

    if (!faceCamera)
        return;
    // Measured from the smoothed position, not the desired one, so the menu faces the head from
    // where it stands while still catching up.
    Vector3 toHead = head->Position() - position;
    if (horizontalOnly)
        toHead = Flatten(toHead);
    // Within a centimetre of the head there is no telling which way it is.
    if (SquaredLength(toHead) <= 0.0001f)
        return;
    const Quaternion look = math::LookRotation(math::Normalize(toHead), math::Up());
    // Multiplied on the right, the offset turns the object about its own axes after it has been
    // aimed.
    const Quaternion target = look * math::Euler(rotationOffsetEuler);
    if (rotationSmoothSpeed > 0.0f)
        transform.SetRotation(
            math::Slerp(transform.Rotation(), target, 1.0f - std::exp(-rotationSmoothSpeed * deltaTime)));
    else
        transform.SetRotation(target);
}

void FacePlayerMenu::Reflect(TypeBuilder<FacePlayerMenu>& type) {
    type.Field("targetCamera", &FacePlayerMenu::targetCamera, {.group = "Target"})
        .Field("followPosition", &FacePlayerMenu::followPosition, {.group = "Placement"})
        .Field("localOffset", &FacePlayerMenu::localOffset, {.group = "Placement"})
        .Field("faceCamera", &FacePlayerMenu::faceCamera, {.group = "Rotation"})
        .Field("horizontalOnly", &FacePlayerMenu::horizontalOnly, {.group = "Rotation"})
        .Field("rotationOffsetEuler", &FacePlayerMenu::rotationOffsetEuler, {.group = "Rotation"})
        .Field("positionSmoothSpeed", &FacePlayerMenu::positionSmoothSpeed, {.group = "Smoothing"})
        .Field("rotationSmoothSpeed", &FacePlayerMenu::rotationSmoothSpeed, {.group = "Smoothing"})
        .SinglePerObject();
}

} // namespace bl

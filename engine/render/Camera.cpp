#include "engine/render/Camera.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace {

// Edges of the view as tangents at unit depth (left and down negative for a centred view).
Matrix4 ProjectionFromTangents(float left, float right, float up, float down, float nearClip, float farClip) {
    // Degenerate settings (a zero-wide view, clip planes together) would divide by zero; the tiny
    // spans keep the matrix finite so one bad field cannot fill the frame with NaN.
    const float width = std::max(right - left, 1e-6f), height = std::max(up - down, 1e-6f);
    const float depth = std::max(farClip - nearClip, 1e-6f);
    Matrix4 m(0.0f); // column-major: m[column][row]
    m[0][0] = 2.0f / width;
    // Shifts an off-centre view so its edges still land on -1 and 1. With left -1 and right 0.5
    // the scale is 1.333 and the shift 0.333, which takes -1 to -1 and 0.5 to 1.
    m[2][0] = -(right + left) / width;
    m[1][1] = 2.0f / height;
    m[2][1] = -(up + down) / height;
    // Together with the next term this gives -1 at the near plane and 1 at the far plane after the
    // divide by w. For planes at 1 and 3 the terms are 2 and -3: (2 - 3) / 1 = -1 and (6 - 3) / 3
    // = 1.
    m[2][2] = (farClip + nearClip) / depth;
    m[3][2] = -2.0f * farClip * nearClip / depth;
    m[2][3] = 1.0f;
    return m;
}

} // namespace

Camera* Camera::Main(const World& world) {
    Camera* found = nullptr;
    world.ForEachObject(
        [&](GameObject& object) {
            if (found || object.Tag() != "MainCamera")
                return;
            for (const auto& component : object.Components())
                if (auto* camera = dynamic_cast<Camera*>(component.get());
                    camera && camera->Enabled() && !camera->IsDestroyed()) {
                    found = camera;
                    return;
                }
        },
        false);
    return found;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform& transform = GetTransform();
    const Vector3 view = glm::inverse(transform.Rotation()) * (world - transform.Position());
    const float halfHeight = std::tan(fieldOfView * 0.5f * Deg2Rad);
    const float halfWidth = halfHeight * aspect;
    // A point in the camera's own plane projects to infinity; a tiny depth keeps the result finite
    // and far outside the view instead of NaN.
    float depth = view.z;
    if (std::abs(depth) < 1e-7f)
        depth = std::copysign(1e-7f, depth);
    // With a 90° field of view and aspect 1, a view-space point (1, 0, 2) gives x = 0.75. Behind
    // the camera the negative depth mirrors x and y, so callers must check the returned z before
    // using them.
    float x = 0.5f + 0.5f * view.x / (depth * halfWidth);
    float y = 0.5f + 0.5f * view.y / (depth * halfHeight);
    return {x, y, view.z};
}

Eye Camera::ViewEye(int index) const {
    if (!stereoEnabled)
        return Eye::Mono;
    return index == 0 ? Eye::Left : Eye::Right;
}

Vector3 Camera::EyeLocalPosition(Eye eye) const {
    // A set pose wins for every eye, Mono included; the separation matters only without one. The
    // default 0.064 puts the eyes 0.032 to either side.
    if (const EyeSettings& settings = Settings(eye); settings.hasPose)
        return settings.localPosition;
    switch (eye) {
    case Eye::Left:
        return math::Right() * (-0.5f * stereoSeparation);
    case Eye::Right:
        return math::Right() * (0.5f * stereoSeparation);
    case Eye::Mono:
        break;
    }
    return Vector3(0.0f);
}

Quaternion Camera::EyeLocalRotation(Eye eye) const {
    const EyeSettings& settings = Settings(eye);
    return settings.hasPose ? settings.localRotation : math::Identity();
}

void Camera::SetEyePoseOffset(Eye eye, const Vector3& localPosition, const Quaternion& localRotation) {
    EyeSettings& settings = Settings(eye);
    settings.hasPose = true;
    settings.localPosition = localPosition;
    // Normalizing keeps the eye's frame a pure rotation, so the view matrix brings in no scaling.
    settings.localRotation = glm::normalize(localRotation);
}

void Camera::ResetEyePoseOffsets() {
    // Only the flag is cleared; the stored pose stays but is ignored until SetEyePoseOffset
    // replaces it.
    for (EyeSettings& settings : eyes_)
        settings.hasPose = false;
}

void Camera::SetEyeFieldOfView(Eye eye, const EyeFieldOfView& angles) {
    EyeSettings& settings = Settings(eye);
    settings.hasFieldOfView = true;
    settings.fieldOfView = angles;
}

void Camera::ResetEyeFieldOfViews() {
    for (EyeSettings& settings : eyes_)
        settings.hasFieldOfView = false;
}

Vector3 Camera::EyePosition(Eye eye) const {
    // The offset turns with the object but ignores its scale, like the eyes of a scaled rig.
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * EyeLocalPosition(eye);
}

Quaternion Camera::EyeRotation(Eye eye) const {
    return GetTransform().Rotation() * EyeLocalRotation(eye);
}

Matrix4 Camera::ViewMatrix(Eye eye) const {
    const Transform& transform = GetTransform();
    const Quaternion objectRotation = transform.Rotation();
    // The order matters: the eye's turn applies within the object's frame, and the object's
    // rotation then carries it into the world.
    const Quaternion rotation = objectRotation * EyeLocalRotation(eye);
    const Vector3 position = transform.Position() + objectRotation * EyeLocalPosition(eye);
    const Matrix4 toWorld = glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::inverse(toWorld);
}

Matrix4 Camera::ProjectionMatrix(Eye eye) const {
    // The override replaces only the view's edges; the clip planes still come from the camera.
    if (const EyeSettings& settings = Settings(eye); settings.hasFieldOfView)
        return AsymmetricProjection(settings.fieldOfView, nearClipPlane, farClipPlane);
    return PerspectiveProjection(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Matrix4 Camera::PerspectiveProjection(float fieldOfView, float aspect, float nearClip, float farClip) {
    const float halfHeight = std::tan(fieldOfView * 0.5f * Deg2Rad);
    const float halfWidth = halfHeight * aspect;
    return ProjectionFromTangents(-halfWidth, halfWidth, halfHeight, -halfHeight, nearClip, farClip);
}

Matrix4 Camera::AsymmetricProjection(const EyeFieldOfView& angles, float nearClip, float farClip) {
    // Converts each edge angle to its offset at unit depth, so -45° becomes -1. Angles must stay
    // strictly between -90° and 90°, where the tangent is finite and keeps its order.
    return ProjectionFromTangents(std::tan(angles.left * Deg2Rad), std::tan(angles.right * Deg2Rad),
                                  std::tan(angles.up * Deg2Rad), std::tan(angles.down * Deg2Rad), nearClip,
                                  farClip);
}

void Camera::OnEnable() {
    GetWorld().System<RenderSystem>().AddCamera(*this);
}

void Camera::OnDisable() {
    if (RenderSystem* render = GetWorld().FindSystem<RenderSystem>())
        render->RemoveCamera(*this);
}

void Camera::Reflect(TypeBuilder<Camera>& type) {
    type.Field("fieldOfView", &Camera::fieldOfView, {.limit = FieldLimit::Range(0.00001, 179)})
        .Field("aspect", &Camera::aspect, {.limit = FieldLimit::Min(0)})
        .Field("nearClipPlane", &Camera::nearClipPlane, {.limit = FieldLimit::Min(0.01)})
        .Field("farClipPlane", &Camera::farClipPlane, {.limit = FieldLimit::Min(0.01)})
        .Field("stereoEnabled", &Camera::stereoEnabled)
        .Field("stereoSeparation", &Camera::stereoSeparation, {.limit = FieldLimit::Min(0)})
        .Field("fogDensity", &Camera::fogDensity, {.limit = FieldLimit::Range(0, 10)})
        .Field("fogColor", &Camera::fogColor)
        .SinglePerObject();
}

} // namespace bl

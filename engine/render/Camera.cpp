#include "engine/render/Camera.h"

#include "engine/core/World.h"

namespace bl {

Camera* Camera::Main() {
    World* world = World::TryCurrent();
    if (!world)
        return nullptr;
    Camera* found = nullptr;
    world->ForEachObject(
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
    float x = 0.5f + 0.5f * view.x / (depth * halfWidth);
    float y = 0.5f + 0.5f * view.y / (depth * halfHeight);
    return {x, y, view.z};
}

void Camera::Reflect(TypeBuilder<Camera>& type) {
    type.Field("fieldOfView", &Camera::fieldOfView, {.limit = FieldLimit::Range(0.00001, 179)})
        .Field("aspect", &Camera::aspect, {.limit = FieldLimit::Min(0)})
        .Field("nearClipPlane", &Camera::nearClipPlane, {.limit = FieldLimit::Min(0.01)})
        .Field("farClipPlane", &Camera::farClipPlane, {.limit = FieldLimit::Min(0.01)})
        .Field("stereoEnabled", &Camera::stereoEnabled)
        .Field("stereoSeparation", &Camera::stereoSeparation, {.limit = FieldLimit::Min(0)})
        .SinglePerObject();
}

} // namespace bl

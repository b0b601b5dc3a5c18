#include "engine/ui/UiRaycaster.h"

#include "engine/core/World.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace bl {
namespace {

/// A button's rectangle in world space, from one walk of its parent chain: its centre, the world
/// vectors of one canvas unit along its local x and y, and its unit normal (local z).
struct Plane {
    Vector3 origin{0.0f};
    Vector3 axisX{0.0f};
    Vector3 axisY{0.0f};
    Vector3 normal{0.0f};
    float inverseX2 = 0.0f;
    float inverseY2 = 0.0f;
};

bool PlaneOf(const Transform& transform, Plane& plane) {
    const Matrix4 m = transform.LocalToWorldMatrix();
    plane.origin = Vector3(m[3]);
    plane.axisX = Vector3(m[0]);
    plane.axisY = Vector3(m[1]);
    const Vector3 axisZ(m[2]);
    const float x2 = glm::dot(plane.axisX, plane.axisX);
    const float y2 = glm::dot(plane.axisY, plane.axisY);
    const float z2 = glm::dot(axisZ, axisZ);
    // A rectangle scaled flat to nothing cannot be met.
    if (!(x2 > 1e-12f) || !(y2 > 1e-12f) || !(z2 > 1e-12f))
        return false;
    plane.normal = axisZ / std::sqrt(z2);
    plane.inverseX2 = 1.0f / x2;
    plane.inverseY2 = 1.0f / y2;
    return true;
}

/// Whether a point of the plane lies within the rectangle.
bool Inside(const Plane& plane, const RectTransform& rect, const Vector3& point) {
    const Vector3 offset = point - plane.origin;
    const Vector3 local(glm::dot(offset, plane.axisX) * plane.inverseX2,
                        glm::dot(offset, plane.axisY) * plane.inverseY2, 0.0f);
    return rect.ContainsLocalPoint(local);
}

bool OnWorldCanvas(const Button& button) {
    const Canvas* canvas = button.GetGameObject().GetComponentInParent<Canvas>();
    return canvas && canvas->IsActiveAndEnabled() && canvas->renderMode == RenderMode::WorldSpace;
}

} // namespace

bool UiRaycaster::IsPointable(const Button& button) {
    return button.IsActiveAndEnabled() && button.GetGameObject().GetComponent<RectTransform>() &&
           OnWorldCanvas(button);
}

bool UiRaycaster::Raycast(World& world, const Vector3& origin, const Vector3& direction, float maxDistance, UiHit& hit) {
    hit = UiHit{};
    const float length = glm::length(direction);
    if (!(length > NormalizeEpsilon) || !(maxDistance >= 0.0f))
        return false;
    const Vector3 unit = direction / length;
    bool found = false;
    Plane plane;
    // The cheap geometry goes first; the canvas above a button is looked for only when it would
    // be the nearest hit so far.
    for (const Ref<Button>& entry : Button::All(world)) {
        Button* button = entry.Get();
        if (!button || !button->IsActiveAndEnabled())
            continue;
        const RectTransform* rect = button->GetGameObject().GetComponent<RectTransform>();
        if (!rect || !PlaneOf(button->GetTransform(), plane))
            continue;
        const float facing = glm::dot(unit, plane.normal);
        // A ray along the plane never lands in it.
        if (std::abs(facing) < 1e-6f)
            continue;
        const float distance = glm::dot(plane.origin - origin, plane.normal) / facing;
        if (distance < 0.0f || distance > maxDistance || (found && distance >= hit.distance))
            continue;
        const Vector3 point = origin + unit * distance;
        if (!Inside(plane, *rect, point) || !OnWorldCanvas(*button))
            continue;
        hit.button = button;
        hit.point = point;
        hit.distance = distance;
        found = true;
    }
    return found;
}

bool UiRaycaster::Touch(World& world, const Vector3& center, float radius, UiHit& hit) {
    hit = UiHit{};
    if (!(radius >= 0.0f))
        return false;
    bool found = false;
    float nearest = 0.0f;
    Plane plane;
    for (const Ref<Button>& entry : Button::All(world)) {
        Button* button = entry.Get();
        if (!button || !button->IsActiveAndEnabled())
            continue;
        const RectTransform* rect = button->GetGameObject().GetComponent<RectTransform>();
        if (!rect || !PlaneOf(button->GetTransform(), plane))
            continue;
        const float signedGap = glm::dot(center - plane.origin, plane.normal);
        const float gap = std::abs(signedGap);
        if (gap > radius || (found && gap >= nearest))
            continue;
        const Vector3 point = center - plane.normal * signedGap;
        if (!Inside(plane, *rect, point) || !OnWorldCanvas(*button))
            continue;
        hit.button = button;
        hit.point = point;
        nearest = gap;
        found = true;
    }
    return found;
}

} // namespace bl

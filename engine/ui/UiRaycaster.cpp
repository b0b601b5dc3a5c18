#include "engine/ui/UiRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace bl {

bool UiRaycaster::IsPointable(const Button& button) {
    if (!button.IsActiveAndEnabled() || !button.GetGameObject().GetComponent<RectTransform>())
        return false;
    const Canvas* canvas = button.GetGameObject().GetComponentInParent<Canvas>();
    return canvas && canvas->IsActiveAndEnabled() && canvas->renderMode == RenderMode::WorldSpace;
}

bool UiRaycaster::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, UiHit& hit) {
    hit = UiHit{};
    const float length = glm::length(direction);
    if (!(length > NormalizeEpsilon) || !(maxDistance >= 0.0f))
        return false;
    const Vector3 unit = direction / length;
    bool found = false;
    for (const Ref<Button>& entry : Button::All()) {
        Button* button = entry.Get();
        if (!button || !IsPointable(*button))
            continue;
        const Transform& transform = button->GetTransform();
        const Vector3 normal = transform.Forward();
        const float facing = glm::dot(unit, normal);
        // A ray along the plane never lands in it.
        if (std::abs(facing) < 1e-6f)
            continue;
        const float distance = glm::dot(transform.Position() - origin, normal) / facing;
        if (distance < 0.0f || distance > maxDistance || (found && distance >= hit.distance))
            continue;
        const Vector3 point = origin + unit * distance;
        if (!button->GetGameObject().GetComponent<RectTransform>()->ContainsLocalPoint(
                transform.InverseTransformPoint(point)))
            continue;
        hit.button = button;
        hit.point = point;
        hit.distance = distance;
        found = true;
    }
    return found;
}

bool UiRaycaster::Touch(const Vector3& center, float radius, UiHit& hit) {
    hit = UiHit{};
    if (!(radius >= 0.0f))
        return false;
    bool found = false;
    float nearest = 0.0f;
    for (const Ref<Button>& entry : Button::All()) {
        Button* button = entry.Get();
        if (!button || !IsPointable(*button))
            continue;
        const Transform& transform = button->GetTransform();
        const float gap = std::abs(glm::dot(center - transform.Position(), transform.Forward()));
        if (gap > radius || (found && gap >= nearest))
            continue;
        const Vector3 point =
            center - transform.Forward() * glm::dot(center - transform.Position(), transform.Forward());
        if (!button->GetGameObject().GetComponent<RectTransform>()->ContainsLocalPoint(
                transform.InverseTransformPoint(point)))
            continue;
        hit.button = button;
        hit.point = point;
        nearest = gap;
        found = true;
    }
    return found;
}

} // namespace bl

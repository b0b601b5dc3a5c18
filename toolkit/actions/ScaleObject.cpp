/*
 * Swaps the scale of an object passed in by a hook and later puts it back. There is a single
 * remembered scale, not one per object, so each apply needs its reset, on the same object, before
 * the next apply.
 */
#include "toolkit/actions/ScaleObject.h"

#include "engine/core/GameObject.h"

namespace bl {
namespace {
// Accepts a component or a game object; null or another kind of object gives nullptr, and the
// callers then change nothing.
Transform* TransformOf(Object* object) {
    if (auto* component = dynamic_cast<Component*>(object))
        return &component->GetTransform();
    if (auto* gameObject = dynamic_cast<GameObject*>(object))
        return &gameObject->GetTransform();
    return nullptr;
}
} // namespace

void ScaleObject::ApplyTargetScale(Object* interactable) {
    Transform* target = TransformOf(interactable);
    if (!target)
        return;
    originalScale_ = target->LocalScale();
    target->SetLocalScale(targetScale);
}

void ScaleObject::ResetScale(Object* interactable) {
    Transform* target = TransformOf(interactable);
    if (!target)
        return;
    target->SetLocalScale(originalScale_);
    originalScale_ = Vector3(1.0f);
}

void ScaleObject::Reflect(TypeBuilder<ScaleObject>& type) {
    type.Field("targetScale", &ScaleObject::targetScale)
        .Operation("ApplyTargetScale", &ScaleObject::ApplyTargetScale)
        .Operation("ResetScale", &ScaleObject::ResetScale);
}

} // namespace bl

#include "toolkit/conditions/OnTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace bl {

void OnTrigger::OnTriggerEnter(Collider& other) {
    if (PassesTag(other))
        OnEnter.Invoke(other);
}

void OnTrigger::OnTriggerExit(Collider& other) {
    if (PassesTag(other))
        OnExit.Invoke(other);
}

bool OnTrigger::PassesTag(const Collider& other) const {
    // The empty test comes first, so without a required tag the other object is not looked at.
    // Otherwise the match must be exact.
    return requiredTag.empty() || other.GetGameObject().Tag() == requiredTag;
}

namespace {

/// Its collider becomes a trigger, as when the component is added to an object, unless
/// the scene sets that itself.
void MakeColliderTrigger(Component& component, const SceneSetQuery& sceneSets) {
    if (Collider* collider = component.GetGameObject().GetComponent<Collider>(); collider && !sceneSets(*collider, "isTrigger"))
        collider->isTrigger = true;
}

} // namespace

void OnTrigger::Reflect(TypeBuilder<OnTrigger>& type) {
    type.Field("requiredTag", &OnTrigger::requiredTag)
        .Field("OnEnter", &OnTrigger::OnEnter)
        .Field("OnExit", &OnTrigger::OnExit)
        .AfterSceneLoad([](OnTrigger& c, const SceneSetQuery& sceneSets) { MakeColliderTrigger(c, sceneSets); });
}

} // namespace bl

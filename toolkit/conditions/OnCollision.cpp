#include "toolkit/conditions/OnCollision.h"
#include "engine/physics/Collider.h"
#include "engine/core/GameObject.h"

namespace bl {

void OnCollision::OnCollisionEnter(const Collision& collision) {
    record_.collision = collision;
    OnEnter.Invoke(record_);
}

void OnCollision::OnCollisionExit(const Collision& collision) {
    record_.collision = collision;
    OnExit.Invoke(record_);
}

namespace {

/// Its collider becomes solid, as when the component is added to an object, unless
/// the scene sets that itself.
void MakeColliderSolid(Component& component, const SceneSetQuery& sceneSets) {
    if (Collider* collider = component.GetGameObject().GetComponent<Collider>(); collider && !sceneSets(*collider, "isTrigger"))
        collider->isTrigger = false;
}

} // namespace

void OnCollision::Reflect(TypeBuilder<OnCollision>& type) {
    type.Field("OnEnter", &OnCollision::OnEnter)
        .Field("OnExit", &OnCollision::OnExit)
        .AfterSceneLoad([](OnCollision& c, const SceneSetQuery& sceneSets) { MakeColliderSolid(c, sceneSets); });
}

} // namespace bl

/*
 * Sums frame time while the angle between the view and the direction to the beacon stays within
 * the limit; a glance away restarts the sum. Reaching the hold time latches the lit state, and
 * later updates return at once.
 */
#include "LookBeacon.h"

#include "engine/core/GameObject.h"
#include "engine/core/Plugin.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace beacon {

void LookBeacon::OnCreate() {
    if (!beaconLight)
        beaconLight = GetGameObject().GetComponent<bl::Light>();
    // With no main camera at this point the view stays unset, and OnUpdate does nothing until one
    // is assigned.
    if (!playerView)
        if (bl::Camera* camera = bl::Camera::Main(GetWorld()))
            playerView = &camera->GetTransform();
}

void LookBeacon::OnUpdate(const bl::Clock& clock) {
    const bl::Transform* view = playerView.Get();
    if (lit_ || !view)
        return;
    const bl::Vector3 toBeacon = GetTransform().Position() - view->Position();
    const float distance = glm::length(toBeacon);
    const float cosine = distance > 1e-4f ? glm::dot(view->Forward(), toBeacon / distance) : 1.0f;
    // Cosine falls as the angle grows, hence >=: at 10 degrees the bound is about 0.985, so 5
    // degrees (0.996) passes and 15 (0.966) fails.
    const bool looking = cosine >= std::cos(glm::radians(viewAngle));
    lookTimer_ = looking ? lookTimer_ + clock.deltaTime : 0.0f;
    if (lookTimer_ < holdSeconds)
        return;
    // Set before OnLit is raised, so callbacks already see IsLit() true.
    lit_ = true;
    litAt_ = clock.time;
    if (bl::Light* light = beaconLight.Get())
        light->intensity = litIntensity;
    OnLit.Invoke();
}

void LookBeacon::Reflect(bl::TypeBuilder<LookBeacon>& type) {
    type.Field("playerView", &LookBeacon::playerView)
        .Field("beaconLight", &LookBeacon::beaconLight)
        .Field("viewAngle", &LookBeacon::viewAngle, {.limit = bl::FieldLimit::Range(1, 90)})
        .Field("holdSeconds", &LookBeacon::holdSeconds, {.limit = bl::FieldLimit::Min(0)})
        .Field("litIntensity", &LookBeacon::litIntensity, {.limit = bl::FieldLimit::Min(0)})
        .Field("OnLit", &LookBeacon::OnLit)
        .State("IsLit", &LookBeacon::IsLit);
}

const bl::Plugin& BeaconPlugin() {
    // Static because callers keep its address in their plugin list.
    static const bl::Plugin plugin{
        "beacon", [] { bl::TypeRegistry::Get().Register<LookBeacon>("LookBeacon"); }, nullptr};
    return plugin;
}

} // namespace beacon

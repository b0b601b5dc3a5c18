/*
 * Spawns a copy of a template, places it at the start pose and gives it one push if it has a rigid
 * body.
 */
#include "toolkit/actions/LaunchProjectile.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/Rigidbody.h"

namespace bl {

// Launch speed depends on mass and step length: with launchSpeed 1, a 2 kg body and a 0.02 s step,
// the push adds 1 * 0.02 / 2 = 0.01 m/s.
void LaunchProjectile::Fire() {
    const Transform* start = startPoint.Get();
    if (!start)
        start = &GetTransform();
    GameObject* copy = Instantiate(GetWorld(), projectileTemplate);
    if (!copy)
        return;
    copy->GetTransform().SetPositionAndRotation(start->Position(), start->Rotation());
    // Remembered before the body is looked up, so a copy without one still counts as the last
    // projectile.
    lastProjectile_ = copy;
    // A force, not an impulse: the push is spread over the next physics step, so heavier
    // projectiles leave slower.
    if (Rigidbody* body = copy->GetComponent<Rigidbody>())
        body->AddForce(start->Forward() * launchSpeed, ForceMode::Force);
}

void LaunchProjectile::Reflect(TypeBuilder<LaunchProjectile>& type) {
    type.Field("projectileTemplate", &LaunchProjectile::projectileTemplate,
               {.tooltip = "The projectile that's created", .check = &CheckTemplateName})
        .Field("startPoint", &LaunchProjectile::startPoint)
        .Field("launchSpeed", &LaunchProjectile::launchSpeed,
               {.tooltip = "The speed at which the projectile is launched"})
        .Operation("Fire", &LaunchProjectile::Fire);
}

} // namespace bl

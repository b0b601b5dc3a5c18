/*
 * Remembers the last pose in which an item lay still within reach, and puts it back there after it
 * has been out of reach for long enough. `OnStart` caches the body and grab components and takes
 * the start pose as the first return pose; `OnUpdate` then either refreshes that pose or runs the
 * timer.
 */
#include "game/LostItemReturn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/xr/XRGrabInteractable.h"

#include <cmath>

namespace bl {

void LostItemReturn::OnStart() {
    GameObject& object = GetGameObject();
    body_ = object.GetComponent<Rigidbody>();
    grab_ = object.GetComponent<XRGrabInteractable>();
    restPosition_ = GetTransform().Position();
    restRotation_ = GetTransform().Rotation();
    if (Rigidbody* body = body_.Get(); body && sweepFalls)
        body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
}

// Tests each axis against half the size, borders included. With the defaults y runs from -0.1 to
// 2.7: a point at -0.05 is inside, one at -0.5 is 1.8 from the centre, more than 1.4, and so
// outside.
bool LostItemReturn::Inside(const Vector3& point) const {
    const Vector3 offset = glm::abs(point - reachCenter);
    const Vector3 half = reachSize * 0.5f;
    return offset.x <= half.x && offset.y <= half.y && offset.z <= half.z;
}

bool LostItemReturn::Held() const {
    const XRGrabInteractable* grab = grab_.Get();
    return grab && grab->IsSelected();
}

void LostItemReturn::OnUpdate(const Clock& clock) {
    Transform& transform = GetTransform();
    const Vector3 position = transform.Position();
    // Being held counts as within reach even outside the volume, so the timer restarts on release.
    if (Held() || Inside(position)) {
        outsideFor_ = 0.0f;
        const Rigidbody* body = body_.Get();
        // An item without a rigid body counts as still.
        const bool still = !body || glm::length(body->LinearVelocity()) <= restSpeed;
        if (!Held() && still) {
            restPosition_ = position;
            restRotation_ = transform.Rotation();
        }
        return;
    }
    // Adds up only over consecutive updates outside: at 0.25 s a frame and `lostAfter` = 1, the
    // item returns on the fourth.
    outsideFor_ += clock.deltaTime;
    if (outsideFor_ < lostAfter)
        return;
    outsideFor_ = 0.0f;
    ++returns_;
    transform.SetPositionAndRotation(restPosition_, restRotation_);
    // Without this the item would carry its falling speed into the restored pose.
    if (Rigidbody* body = body_.Get()) {
        body->SetLinearVelocity(Vector3(0.0f));
        body->SetAngularVelocity(Vector3(0.0f));
    }
    Log::Info("LostItemReturn: '" + GetGameObject().Name() +
                  "' fell out of reach and is back where it last lay",
              this);
}

void LostItemReturn::Reflect(TypeBuilder<LostItemReturn>& type) {
    type.Field("reachCenter", &LostItemReturn::reachCenter, {.group = "Reach"})
        .Field("reachSize", &LostItemReturn::reachSize, {.group = "Reach", .limit = FieldLimit::Min(0)})
        .Field("lostAfter", &LostItemReturn::lostAfter, {.group = "Reach", .limit = FieldLimit::Min(0)})
        .Field("restSpeed", &LostItemReturn::restSpeed, {.group = "Reach", .limit = FieldLimit::Min(0)})
        .Field("sweepFalls", &LostItemReturn::sweepFalls, {.group = "Reach"});
}

} // namespace bl

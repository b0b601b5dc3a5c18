/*
 * Answers two questions about the desktop hands from the physics world: how far a ray goes before
 * something stops it, and how far a held item sticks out ahead of its hand. Both start from the
 * tracked object of a device, which is cached per device and checked at each use. The ray is cast
 * in steps, with a filter deciding at each hit whether to stop or go on.
 */
#include "engine/xr/WorldHandReach.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRGrabInteractable.h"

#include <algorithm>

namespace bl {

WorldHandReach::WorldHandReach(World& world) : world_(world) {
    drivers_.reserve(8);
}

TrackedPoseDriver* WorldHandReach::Driver(InputDevice device) {
    Ref<TrackedPoseDriver>& found = found_[static_cast<std::size_t>(device)];
    if (TrackedPoseDriver* driver = found.Get();
        driver && driver->device == device && driver->IsActiveAndEnabled())
        return driver;
    // The cached driver is gone, off or set to another device. Clearing it leaves the slot empty
    // if the search fails, so the next call searches again.
    found = nullptr;
    drivers_.clear();
    world_.FindAllOfType<TrackedPoseDriver>(drivers_);
    for (TrackedPoseDriver* driver : drivers_)
        if (driver->device == device && driver->IsActiveAndEnabled()) {
            found = driver;
            return driver;
        }
    return nullptr;
}

bool WorldHandReach::PassesThrough(const Collider& collider, bool holding) {
    const auto* item = collider.GetGameObject().GetComponentInParent<XRGrabInteractable>();
    if (!item)
        return holding && collider.GetGameObject().GetComponentInParent<XRBaseInteractable>();
    // The selecting interactor must sit on a tracked object, so an item held by any other
    // interactor still blocks the ray.
    for (const Ref<XRBaseInteractor>& interactor : item->InteractorsSelecting())
        if (interactor && interactor->GetGameObject().GetComponent<TrackedPoseDriver>())
            return true;
    return false;
}

float WorldHandReach::SurfaceDistance(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      bool holding) {
    // Tracking space is the head's parent's space (the rig's camera offset).
    const TrackedPoseDriver* head = Driver(InputDevice::Head);
    const Transform* space = head ? head->GetTransform().Parent() : nullptr;
    const Vector3 start = space ? space->TransformPoint(origin) : origin;
    // Normalised because a scaled parent would stretch the direction, while hit distances and
    // maxDistance are measured along a unit ray.
    const Vector3 ray = space ? glm::normalize(space->TransformDirection(direction)) : direction;
    // What a hand holds sits on the ray more often than not; look past it (and past the controls
    // in front of a surface), a few times at most.
    float travelled = 0.0f;
    for (int pass = 0; pass < 4 && travelled < maxDistance; ++pass) {
        RaycastHit hit;
        if (!Physics::Raycast(world_, start + ray * travelled, ray, hit, maxDistance - travelled, AllLayers,
                              QueryTriggerInteraction::Ignore))
            return maxDistance;
        if (!hit.collider || !PassesThrough(*hit.collider, holding))
            return travelled + hit.distance;
        // The extra 0.01 starts the next cast beyond the surface just hit. A held item hit at 0.4
        // gives 0.41; a wall 1.59 further on then returns 2.0.
        travelled += hit.distance + 0.01f;
    }
    return maxDistance;
}

float WorldHandReach::HeldLength(InputDevice hand) {
    const TrackedPoseDriver* driver = Driver(hand);
    const auto* interactor = driver ? driver->GetGameObject().GetComponent<XRBaseInteractor>() : nullptr;
    // A negative result means nothing is held, as distinct from 0, which a held item without
    // enabled colliders gives.
    if (!interactor)
        return -1.0f;
    for (const Ref<XRBaseInteractable>& item : interactor->InteractablesSelected()) {
        if (!item || !dynamic_cast<const XRGrabInteractable*>(item.Get()))
            continue;
        // How far the item's box reaches along the hand's forward direction.
        const Transform& at = driver->GetTransform();
        const Vector3 forward = at.Forward();
        float length = 0.0f;
        for (const Ref<Collider>& collider : item->colliders) {
            if (!collider || !collider->IsActiveAndEnabled())
                continue;
            const Bounds bounds = collider->WorldBounds();
            const Vector3 centre = bounds.center - at.Position();
            // The extents against the absolute forward give the farthest corner's reach. A box
            // centred 0.2 ahead with extent 0.3 along a forward of (0, 0, 1) reaches 0.5. Starting
            // from 0 keeps a box behind the hand from giving a negative length.
            const float reachAlong = glm::dot(centre, forward) + glm::dot(bounds.extents, glm::abs(forward));
            length = std::max(length, reachAlong);
        }
        return length;
    }
    return -1.0f;
}

} // namespace bl

/*
 * Aims a teleport by following a thrown arc piece by piece until it meets something solid.
 * PreprocessInteractor reads the thumbstick and sets the aiming flag, which gates hover, selection
 * and the arc itself. GetValidTargets then traces the arc, stores its points and reports a target
 * only if the arc lands on a teleport interactable. The stored points and landing flag stay
 * readable for drawing until the next trace or until aiming stops.
 */
#include "engine/xr/XRTeleportInteractor.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/xr/BaseTeleportationInteractable.h"
#include "engine/xr/XRInteractorTargets.h"
#include "engine/xr/XRRayInteractor.h"

namespace bl {

void XRTeleportInteractor::PreprocessInteractor(UpdatePhase phase) {
    // The stick is read in one phase; in the others the flag keeps its value.
    if (phase != UpdatePhase::Dynamic)
        return;
    InputDevice device{};
    // HandDevice must run first, as it fills in the device that the stick is read from. Without a
    // device the hand does not aim.
    aiming_ =
        HandDevice(handedness, device) &&
        GetWorld().System<InputSystem>().ControlValue(device, InputControl::Thumbstick).y >= aimThreshold;
    if (!aiming_) {
        arcCount_ = 0;
        landedOnTarget_ = false;
    }
}

void XRTeleportInteractor::GetValidTargets(std::vector<XRBaseInteractable*>& targets) {
    XRInteractionManager* manager = RegisteredManager();
    if (!aiming_ || !manager)
        return;
    // The arc in straight pieces of equal flight time; the first piece that meets a solid
    // collider ends it there.
    const Transform& hand = GetTransform();
    const Vector3 gravity = Physics::Gravity(GetWorld());
    const Vector3 start = hand.Position();
    const Vector3 velocity = hand.Forward() * launchSpeed;
    // 25 points bound 24 pieces, so a flight of 1.5 s advances 0.0625 s per piece.
    const float step = flightTime / static_cast<float>(MaxArcPoints - 1);
    arc_[0] = start;
    arcCount_ = 1;
    landedOnTarget_ = false;
    for (int i = 1; i < MaxArcPoints; ++i) {
        const float t = step * static_cast<float>(i);
        // Worked out from the start, not from the previous point, so errors do not add up. At 6
        // m/s the launch alone carries the first point 0.375 m.
        const Vector3 next = start + velocity * t + gravity * (0.5f * t * t);
        const Vector3 from = arc_[static_cast<std::size_t>(i - 1)];
        const Vector3 piece = next - from;
        const float length = glm::length(piece);
        XRRayHit hit;
        // RayTarget appends at most one interactable; this size shows whether it did and lets an
        // unwanted one be taken off again.
        const std::size_t before = targets.size();
        if (length > 1e-6f &&
            xr::RayTarget(*manager, from, piece / length, length, physicsLayerMask, hit, targets)) {
            // The hit point replaces the planned end, so the arc stops at the surface.
            arc_[static_cast<std::size_t>(arcCount_++)] = hit.point;
            // Only a teleport target counts; the arc landing on anything else aims nowhere.
            if (targets.size() > before && !dynamic_cast<BaseTeleportationInteractable*>(targets.back()))
                targets.resize(before);
            landedOnTarget_ = targets.size() > before;
            return;
        }
        // `arcCount_` equals i here, so the last index written is 24. If nothing is met, the arc
        // keeps its full 25 points and no target.
        arc_[static_cast<std::size_t>(arcCount_++)] = next;
    }
}

bool XRTeleportInteractor::CanHover(XRBaseInteractable& interactable) {
    return dynamic_cast<BaseTeleportationInteractable*>(&interactable) != nullptr;
}

bool XRTeleportInteractor::CanSelect(XRBaseInteractable& interactable) {
    return dynamic_cast<BaseTeleportationInteractable*>(&interactable) != nullptr;
}

void XRTeleportInteractor::Reflect(TypeBuilder<XRTeleportInteractor>& type) {
    ReflectInteractor(type);
    type.EnumField("handedness", &XRTeleportInteractor::handedness, {{"None", 0}, {"Left", 1}, {"Right", 2}},
                   {.group = "Teleport Aim"})
        .Field("aimThreshold", &XRTeleportInteractor::aimThreshold,
               {.group = "Teleport Aim", .limit = FieldLimit::Range(0, 1)})
        .Field("launchSpeed", &XRTeleportInteractor::launchSpeed,
               {.group = "Teleport Aim", .limit = FieldLimit::Min(0)})
        .Field("flightTime", &XRTeleportInteractor::flightTime,
               {.group = "Teleport Aim", .limit = FieldLimit::Min(0)})
        .LayerMaskField("physicsLayerMask", &XRTeleportInteractor::physicsLayerMask,
                        {.group = "Teleport Aim"});
}

} // namespace bl

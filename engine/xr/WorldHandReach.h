#pragma once
#include "engine/core/Object.h"
#include "engine/input/DesktopSimulatorSource.h"

#include <array>
#include <vector>

namespace bl {

class Collider;
class TrackedPoseDriver;
class World;

/// The desktop hands' reach on a world's physics: a ray from the head in tracking space goes
/// through the rig's camera offset into the world and stops at the first solid collider, passing
/// through what the hands hold; a hand holds when the interactor on its tracked object has an
/// item picked up, which reaches as far ahead of the hand as the farthest corner of its colliders'
/// box.
class WorldHandReach final : public DesktopHandReach {
public:
    /// `world` must outlive this.
    explicit WorldHandReach(World& world);

    float SurfaceDistance(const Vector3& origin, const Vector3& direction, float maxDistance,
                          bool holding) override;
    float HeldLength(InputDevice hand) override;

private:
    /// The live tracked object of a device in the loaded scenes, or nullptr. Kept from frame to
    /// frame and looked for again only once it is gone or off (a scene load), so that a frame
    /// walks no scene.
    TrackedPoseDriver* Driver(InputDevice device);
    /// Whether the ray goes on through the collider: what a hand holds, and for a holding hand
    /// the controls (interactables that are not picked up).
    static bool PassesThrough(const Collider& collider, bool holding);

    World& world_;
    std::vector<TrackedPoseDriver*> drivers_;
    std::array<Ref<TrackedPoseDriver>, InputDeviceCount> found_{};
};

} // namespace bl

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace bl {

class Rigidbody;
class XRGrabInteractable;
template <class T> class TypeBuilder;

/// Keeps a loose item where the player can find it. While nobody holds it and it lies still
/// inside the reachable volume (the room), that place is remembered; once it has been outside
/// the volume for `lostAfter` seconds (fallen through the floor or out of the room, where no hand
/// reaches and no light shows it) it is put back there, at rest. Its rigid body also sweeps its
/// fall (continuous collision), so that a small item dropped from a hand does not pass through a
/// table top or the floor in the first place.
class LostItemReturn : public Component {
public:
    /// = (0, 1.3, 0). Centre of the reachable volume, world metres.
    Vector3 reachCenter{0.0f, 1.3f, 0.0f};
    /// = (4.2, 2.8, 5.2). Size of the reachable volume, world metres (the room, with a margin
    /// that keeps an item lying on the floor inside).
    Vector3 reachSize{4.2f, 2.8f, 5.2f};
    /// = 1, seconds, at least 0. How long the item must be outside before it comes back.
    float lostAfter = 1.0f;
    /// = 0.05, metres per second. Below this speed the item counts as lying still.
    float restSpeed = 0.05f;
    /// = true. Sweep the rigid body's motion (continuous collision) from the start.
    bool sweepFalls = true;

    /// Where the item comes back to: its last resting place inside the volume (its start pose
    /// until then).
    Vector3 ReturnPosition() const { return restPosition_; }
    /// Times it has been brought back.
    int Returns() const { return returns_; }

    void OnStart() override;
    void OnUpdate(const Clock& clock) override;
    static void Reflect(TypeBuilder<LostItemReturn>& type);

private:
    bool Inside(const Vector3& point) const;
    bool Held() const;

    Ref<Rigidbody> body_;
    Ref<XRGrabInteractable> grab_;
    Vector3 restPosition_{0.0f};
    Quaternion restRotation_{1, 0, 0, 0};
    float outsideFor_ = 0.0f;
    int returns_ = 0;
};

} // namespace bl

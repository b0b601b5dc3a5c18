#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"

namespace bl {

/// Watches the speed of the rigid body on its object with hysteresis: OnBegin when the speed
/// exceeds `beginThreshold`, then OnEnd once it drops below `endThreshold`. Both raise with this
/// component. Requires a Rigidbody on the same object.
class OnVelocity : public Component {
public:
    /// Raised with the raising component.
    struct VelocityEvent : CallbackList<OnVelocity*> {};

    /// = 1.25, metres per second. Speed to exceed for OnBegin ("The speed calls the begin event").
    float beginThreshold = 1.25f;
    /// = 0.25, metres per second. Speed to drop below for OnEnd ("The speed calls the end event").
    float endThreshold = 0.25f;
    /// Raised when the body starts moving fast.
    VelocityEvent OnBegin;
    /// Raised when it has slowed down again.
    VelocityEvent OnEnd;

    /// Forgets a begun movement, so the next fast frame raises OnBegin again.
    void ResetBegun();
    /// True between a raised OnBegin and the next raised OnEnd.
    bool HasBegun() const { return hasBegun_; }

    void OnCreate() override;
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<OnVelocity>& type);

private:
    Ref<Rigidbody> rigidBody_;
    bool hasBegun_ = false;
};

} // namespace bl

#pragma once
#include "engine/core/Component.h"
#include "engine/input/InputAction.h"

namespace bl {

class XROrigin;
template <class T> class TypeBuilder;

/// Turns the player rig smoothly while a hand's thumbstick is pushed left or right: by the
/// stick's x times `turnSpeed` degrees per second, about the rig's up axis through the head.
class ContinuousTurnProvider : public Component {
public:
    /// = 60. Degrees per second at full deflection.
    float turnSpeed = 60.0f;
    /// = false. Whether the left hand's thumbstick turns.
    bool turnWithLeftHand = false;
    /// = true. Whether the right hand's thumbstick turns.
    bool turnWithRightHand = true;
    /// = none. The rig to turn; found like the snap-turn provider's.
    Ref<XROrigin> xrOrigin;

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(const Clock& clock) override;
    static void Reflect(TypeBuilder<ContinuousTurnProvider>& type);

private:
    InputAction leftStick_{"Continuous Turn Left", InputActionType::Vector2, "<LeftHand>/thumbstick"};
    InputAction rightStick_{"Continuous Turn Right", InputActionType::Vector2, "<RightHand>/thumbstick"};
};

} // namespace bl

#pragma once
#include "engine/core/Component.h"
#include "engine/input/InputAction.h"

namespace bl {

class XROrigin;
template <class T> class TypeBuilder;

/// Turns the player rig by `turnAmount` for each flick of a hand's thumbstick: a turn when the
/// stick's x passes 0.5 to the left or right, and no other until the stick has returned to rest.
/// The turn is about the rig's up axis through the head, at the provider's update. The comfort
/// settings enable or disable it.
class SnapTurnProvider : public Component {
public:
    /// = 45. Degrees turned per flick.
    float turnAmount = 45.0f;
    /// = false. Whether the left hand's thumbstick turns.
    bool turnWithLeftHand = false;
    /// = true. Whether the right hand's thumbstick turns.
    bool turnWithRightHand = true;
    /// = none. The rig to turn; when none, the rig on this object or its parents, else the first
    /// in the loaded scenes.
    Ref<XROrigin> xrOrigin;

    /// Turns the rig by `degrees` now (positive to the right).
    void Turn(float degrees);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(const Clock& clock) override;
    static void Reflect(TypeBuilder<SnapTurnProvider>& type);

private:
    XROrigin* ResolveOrigin();
    /// The turn a stick asks for this frame (0 for none); re-arms at rest.
    float ReadFlick(const InputAction& stick, bool& armed);

    InputAction leftStick_{"Snap Turn Left", InputActionType::Vector2, "<LeftHand>/thumbstick"};
    InputAction rightStick_{"Snap Turn Right", InputActionType::Vector2, "<RightHand>/thumbstick"};
    bool leftArmed_ = true;
    bool rightArmed_ = true;
};

} // namespace bl

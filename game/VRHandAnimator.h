#pragma once
#include "engine/animation/Animator.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputActionReference.h"

#include <string>

namespace bl {

/// Poses a virtual hand from its controller: eases a grip and a pinch value towards two analogue
/// inputs at a fixed rate and writes them every frame to two float parameters of the hand's
/// animator, whose blend closes the fingers.
class VRHandAnimator : public Component {
public:
    /// = none. The hand's animator.
    Ref<Animator> animator;
    /// = none. Float action, 0 (open) to 1 (pressed), for the grip. Optional.
    Ref<InputActionReference> gripAction;
    /// = none. Float action for the pinch. Optional.
    Ref<InputActionReference> pinchAction;
    /// = "GripAmount". Float parameter that receives the grip value.
    std::string gripParameter = "GripAmount";
    /// = "PinchAmount". Float parameter that receives the pinch value.
    std::string pinchParameter = "PinchAmount";
    /// = 12, units per second, at least 0. Largest change of either value per second.
    float animationSpeed = 12.0f;

    /// The values last written to the animator.
    float CurrentGrip() const { return currentGrip_; }
    float CurrentPinch() const { return currentPinch_; }

    /// Enables the set input actions, so that they report values.
    void OnEnable() override;
    /// Disables them (which affects every other user of the same actions).
    void OnDisable() override;
    /// Eases both values towards the inputs and writes them to the animator.
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<VRHandAnimator>& type);

private:
    static float ReadAction(const Ref<InputActionReference>& action);

    float currentGrip_ = 0.0f;
    float currentPinch_ = 0.0f;
};

} // namespace bl

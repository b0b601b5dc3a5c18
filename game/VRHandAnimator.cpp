/*
 * Each update samples two input actions, moves two remembered values towards the samples by a
 * bounded step and passes the results to the animator. Neither enabling nor disabling resets the
 * remembered values, so easing resumes from the last pose.
 */
#include "game/VRHandAnimator.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace bl {

void VRHandAnimator::OnEnable() {
    if (InputActionReference* grip = gripAction.Get())
        grip->Action().Enable(GetWorld());
    if (InputActionReference* pinch = pinchAction.Get())
        pinch->Action().Enable(GetWorld());
}

void VRHandAnimator::OnDisable() {
    if (InputActionReference* grip = gripAction.Get())
        grip->Action().Disable();
    if (InputActionReference* pinch = pinchAction.Get())
        pinch->Action().Disable();
}

float VRHandAnimator::ReadAction(const Ref<InputActionReference>& action) {
    const InputActionReference* reference = action.Get();
    // An unset action reads as 0, so its value eases back to open and the other input keeps
    // working.
    return reference ? reference->Action().ReadValue<float>() : 0.0f;
}

void VRHandAnimator::OnUpdate(const Clock& clock) {
    const float grip = ReadAction(gripAction);
    const float pinch = ReadAction(pinchAction);
    // Scaling by the frame time keeps the speed independent of the frame rate. At speed 12 and a
    // 0.01 s frame the step is 0.12, so going from 0 to 1 takes nine frames, the last one
    // shortened to land on the target.
    const float step = animationSpeed * clock.deltaTime;
    currentGrip_ = math::MoveTowards(currentGrip_, grip, step);
    currentPinch_ = math::MoveTowards(currentPinch_, pinch, step);
    // Without an animator the values still ease, so a hand given one later starts where it is.
    if (Animator* hand = animator.Get()) {
        hand->SetFloat(gripParameter, currentGrip_);
        hand->SetFloat(pinchParameter, currentPinch_);
    }
}

void VRHandAnimator::Reflect(TypeBuilder<VRHandAnimator>& type) {
    using V = VRHandAnimator;
    type.Field("animator", &V::animator)
        .Field("gripAction", &V::gripAction, {.group = "Input"})
        .Field("pinchAction", &V::pinchAction, {.group = "Input"})
        .Field("gripParameter", &V::gripParameter, {.group = "Animator Parameters"})
        .Field("pinchParameter", &V::pinchParameter, {.group = "Animator Parameters"})
        .Field("animationSpeed", &V::animationSpeed,
               {.group = "Animator Parameters", .limit = FieldLimit::Min(0)});
}

} // namespace bl

/*
 * Passes hook calls on to the sibling animator, which is looked up once on creation and checked
 * again on each call. Without a live animator the calls do nothing.
 */
#include "toolkit/actions/PlayAnimation.h"

#include "engine/core/GameObject.h"

namespace bl {

void PlayAnimation::OnCreate() {
    animator_ = GetGameObject().GetComponent<Animator>();
}

void PlayAnimation::SetBoolTrue(std::string parameter) {
    if (Animator* animator = animator_.Get())
        animator->SetBool(parameter, true);
}

void PlayAnimation::SetBoolFalse(std::string parameter) {
    if (Animator* animator = animator_.Get())
        animator->SetBool(parameter, false);
}

void PlayAnimation::SetTrigger(std::string parameter) {
    if (Animator* animator = animator_.Get())
        animator->SetTrigger(parameter);
}

void PlayAnimation::Reflect(TypeBuilder<PlayAnimation>& type) {
    // A hook hands over only the parameter name, so true and false need an operation each.
    type.Operation("SetBoolTrue", &PlayAnimation::SetBoolTrue)
        .Operation("SetBoolFalse", &PlayAnimation::SetBoolFalse)
        .Operation("SetTrigger", &PlayAnimation::SetTrigger)
        .Requires("Animator");
}

} // namespace bl

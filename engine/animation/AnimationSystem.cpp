/*
 * Keeps the list of enabled animators and runs them by index in the frame's animation step. While
 * the step runs, animating_ makes Unregister blank an entry instead of erasing it, so the indices
 * of the loop stay valid. holes_ records that, and the blanks are swept out once the loop has
 * ended.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/World.h"

#include <algorithm>

namespace bl {

AnimationSystem::AnimationSystem(World& world) : WorldSystem(world) {}

// An animator that leaves and returns during the step finds its old entry blank, so it is appended
// and next runs in the following frame.
void AnimationSystem::Register(Animator& animator) {
    for (const Ref<Animator>& entry : animators_)
        if (entry.Id() == animator.Id())
            return;
    animators_.emplace_back(&animator);
}

void AnimationSystem::Unregister(Animator& animator) {
    for (Ref<Animator>& entry : animators_)
        if (entry.Id() == animator.Id()) {
            entry.Reset();
            holes_ = true;
            break;
        }
    if (!animating_)
        std::erase_if(animators_, [](const Ref<Animator>& entry) { return entry.Id() == ObjectId{}; });
    holes_ = holes_ && animating_;
}

// Blanks and destroyed animators still awaiting removal are not counted.
std::size_t AnimationSystem::AnimatorCount() const {
    return static_cast<std::size_t>(
        std::count_if(animators_.begin(), animators_.end(),
                      [](const Ref<Animator>& entry) { return entry.Get() != nullptr; }));
}

void AnimationSystem::Animation() {
    const float deltaTime = world_.GetClock().deltaTime;
    animating_ = true;
    // By index: an animator enabled during the step (an active track) joins the list, and runs
    // from the next frame on.
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i].Get();
        if (!animator) {
            // Gone without unregistering (destroyed while another world was current): drop it.
            animators_[i].Reset();
            holes_ = true;
        } else if (animator->IsActiveAndEnabled()) {
            animator->Evaluate(deltaTime);
        }
    }
    animating_ = false;
    if (holes_) {
        std::erase_if(animators_, [](const Ref<Animator>& entry) { return entry.Id() == ObjectId{}; });
        holes_ = false;
    }
}

} // namespace bl

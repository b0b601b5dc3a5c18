#pragma once
#include "engine/core/Object.h"
#include "engine/core/WorldSystem.h"

#include <vector>

namespace bl {

class Animator;

/// The frame's animation step: every enabled animator on an active object advances its state
/// machine and poses its rig, in the order they were enabled. Animators register themselves when
/// enabled and leave when disabled, so the step never searches the scene.
class AnimationSystem final : public WorldSystem {
public:
    explicit AnimationSystem(World& world);

    /// Adds an animator (once; again is ignored).
    void Register(Animator& animator);
    /// Removes it; safe during the animation step (an animator may deactivate another's object).
    void Unregister(Animator& animator);
    /// Animators registered now.
    std::size_t AnimatorCount() const;

    /// Frame step 7: advances and poses every registered animator by the frame's game time.
    void Animation() override;

private:
    std::vector<Ref<Animator>> animators_;
    bool animating_ = false;
    /// Entries cleared during the step, removed after it.
    bool holes_ = false;
};

} // namespace bl

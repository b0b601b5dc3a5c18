#pragma once
#include "engine/animation/AnimationClip.h"

#include <memory>
#include <string>
#include <vector>

namespace bl {

/// How a condition compares its parameter: a trigger or bool that is set (If) or a bool that is
/// not (IfNot); a float or int above or below the threshold; an int equal or unequal to it.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

/// One test of a transition.
struct AnimatorCondition {
    /// Index into the controller's parameters.
    int parameter = 0;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

/// A change from one state (or from any state) to another, taken when every condition holds and
/// the exit time, if any, has come.
struct AnimatorStateTransition {
    /// Index of the state it leads to.
    int destination = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source state (1 = one play of its clip; counts on through loops)
    /// from which the transition may be taken.
    float exitTime = 0;
    /// = 0, seconds. Length of the cross-fade from the source pose to the destination's.
    float duration = 0;
    /// = false. Whether a transition from any state may restart the state already playing.
    bool canTransitionToSelf = false;
};

/// A clip a state's pose moves towards by the value of a float parameter (0 none of it, 1 all of
/// it; clamped), so that a value the game sets blends poses (a hand's grip).
struct AnimatorBlendMotion {
    /// Index of a float parameter.
    int parameter = 0;
    std::shared_ptr<const AnimationClip> clip;
    /// For each track of the clip, the index of its channel in the controller.
    std::vector<int> trackChannels;
};

/// A state of a controller: it plays a clip at a speed, then blends towards its blend motions.
struct AnimatorState {
    /// = 100. Fastest playback rate, either way, that a file may give a state or an animator;
    /// far faster ones, multiplied together, run the play time past the float range.
    static constexpr float MaxSpeed = 100.0f;

    std::string name;
    /// None for a state that holds the pose it finds.
    std::shared_ptr<const AnimationClip> clip;
    /// = 1, -MaxSpeed..MaxSpeed. Playback rate of the clip.
    float speed = 1;
    /// Index of a float parameter the speed is multiplied by, or -1.
    int speedParameter = -1;
    std::vector<AnimatorStateTransition> transitions;
    /// Applied in order on top of the clip's pose, each at the same play time.
    std::vector<AnimatorBlendMotion> blend;
    /// For each track of the clip, the index of its channel in the controller.
    std::vector<int> trackChannels;
};

/// A transform property animated by some clip of a controller.
struct AnimatorChannel {
    std::string path;
    AnimationProperty property = AnimationProperty::Position;
};

} // namespace bl

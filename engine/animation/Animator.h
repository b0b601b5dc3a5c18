#pragma once
#include "engine/animation/AnimatorController.h"
#include "engine/animation/HumanBodyBones.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

/// Plays a controller on its object: keeps the controller's parameter values, runs its state
/// machine and poses the transforms below the object in the frame's animation step (after the
/// timed sequences, before late updates, so a late update can override a bone).
///
/// Parameters: setting or reading a name the controller lacks, or with the wrong kind, does
/// nothing (reads give 0 / false) and logs one warning per animator and name; game code asks
/// Parameters() first. Enabling the animator starts it afresh: the entry state, parameters at
/// their defaults, triggers unset. Changing the controller does the same at the next frame.
///
/// Bones: the humanoid bone map is one field per bone, named after the bone in lower camel case
/// ("hips", "head", "leftUpperArm", ...), each a reference to a transform of the rig. An unset
/// bone (or a rig without a map) reads as none.
class Animator final : public Component {
public:
    /// = none. The controller played; none poses nothing.
    std::shared_ptr<const AnimatorController> runtimeAnimatorController;
    /// = 1, -100..100 from a scene (AnimatorState::MaxSpeed). Playback rate of every state and
    /// cross-fade; 0 freezes the pose.
    float speed = 1;
    /// = false. When set, the clips' position and rotation tracks on the animated object itself
    /// move it by their change since the last frame (turned by its current facing, carried on
    /// across loops) instead of setting its local pose.
    bool applyRootMotion = false;

    /// The humanoid bone map, one transform per bone.
    Ref<Transform> hips, spine, chest, neck, head;
    Ref<Transform> leftShoulder, leftUpperArm, leftLowerArm, leftHand;
    Ref<Transform> rightShoulder, rightUpperArm, rightLowerArm, rightHand;
    Ref<Transform> leftUpperLeg, leftLowerLeg, leftFoot, rightUpperLeg, rightLowerLeg, rightFoot;

    /// The controller's parameters (empty without a controller).
    const std::vector<AnimatorControllerParameter>& Parameters() const;

    /// Sets a trigger; it stays set until a transition that tests it is taken, or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    /// The transform mapped to `bone`, or nullptr when none is mapped or it no longer exists.
    Transform* GetBoneTransform(HumanBodyBones bone) const;

    /// The state playing ("" before the first frame or without a controller). During a
    /// cross-fade this is still the state being left.
    std::string_view CurrentStateName() const;
    bool IsInState(std::string_view name) const;
    /// Whether a cross-fade is under way, and the state it leads to ("" when none).
    bool IsInTransition() const { return next_ >= 0; }
    std::string_view NextStateName() const;
    /// Seconds of play of the current state, times its speed (1 = one play of its clip ≙ its
    /// length in seconds).
    float CurrentStateNormalizedTime() const;

    /// Advances the state machine by `deltaTime` seconds of game time and poses the rig. The
    /// animation system calls it once per frame for every enabled animator.
    void Evaluate(float deltaTime);

    /// Binds the controller's tracks to this rig, starts afresh and joins the animation step.
    void OnEnable() override;
    /// Leaves the animation step; the pose stays as it was.
    void OnDisable() override;

    /// Scene fields: runtimeAnimatorController, speed, applyRootMotion and one per bone;
    /// operations SetTrigger and ResetTrigger (a string argument) for event hooks.
    static void Reflect(TypeBuilder<Animator>& type);

private:
    struct ParameterValue {
        float number = 0;
        int integer = 0;
        bool flag = false;
    };
    /// A channel of the controller bound to a transform of this rig.
    struct Binding {
        Ref<Transform> target;
        /// The pose the transform had when bound, used where a cross-fade blends a channel that
        /// only one side animates.
        PoseValue rest;
    };

    /// Rebinds to the controller when it changed since the last binding.
    void Sync();
    void Bind();
    void Restart();
    int FindParameterOfType(std::string_view name, AnimatorControllerParameterType type) const;
    int ParameterForWrite(std::string_view name, AnimatorControllerParameterType type);
    void WarnOnce(std::string_view name, AnimatorControllerParameterType type);
    bool ConditionsHold(const AnimatorStateTransition& transition) const;
    bool TryTransitions();
    void StartTransition(const AnimatorStateTransition& transition);
    void EnterState(int state);
    float StateSpeed(int state) const;
    void SamplePose(int state, float time, std::vector<PoseValue>& pose, std::vector<char>& written) const;
    /// Whether the current state's pose in poseA_ is still what SamplePose would give: the state
    /// holds still (every track of its clips has at most one key) and neither it nor its blend
    /// weights changed since it was sampled. Remembers the state and weights for the next frame.
    bool CurrentPoseStillSampled();
    void ApplyPose(float weight);
    /// A change of the root's pose: a move in the root's own frame, then a turn.
    struct RootMotion {
        Vector3 position{0.0f};
        Quaternion rotation{1, 0, 0, 0};
    };
    /// The root motion of a state's clip between two play times (seconds).
    RootMotion RootMotionOf(int state, float from, float to) const;
    void ApplyRootMotion(int state, float from, float to, int nextState, float nextFrom, float nextTo,
                         float weight);
    void SetTriggerOperation(std::string name) { SetTrigger(name); }
    void ResetTriggerOperation(std::string name) { ResetTrigger(name); }

    std::shared_ptr<const AnimatorController> bound_;
    std::vector<ParameterValue> values_;
    std::vector<Binding> bindings_;
    std::vector<PoseValue> poseA_, poseB_;
    std::vector<char> writtenA_, writtenB_;
    /// Per state of the bound controller: whether its clips hold still (see CurrentPoseStillSampled).
    std::vector<char> stillStates_;
    /// The state (-1: none) and blend weights poseA_ was last sampled with, while the state holds still.
    int sampledState_ = -1;
    std::vector<float> sampledWeights_;
    std::vector<std::string> warned_;
    int current_ = -1;
    float currentTime_ = 0;
    int next_ = -1;
    float nextTime_ = 0;
    float transitionElapsed_ = 0;
    float transitionDuration_ = 0;
};

} // namespace bl

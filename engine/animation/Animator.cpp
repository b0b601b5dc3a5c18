/*
 * Turns an animator controller's states, transitions and parameters into local transforms once per
 * frame. Binding resolves the controller's channels to transforms of the rig and sizes the pose
 * buffers; channels, bindings, poses and written flags share one index, and parameter values
 * follow the controller's parameter order. Each evaluation rebinds if the controller changed,
 * advances the play times, applies root motion, finishes or starts a cross-fade, and then samples
 * one or two states and writes the blended result. Setters store values between evaluations, and
 * transitions and blend weights read them in the next one. Negative state indices mean that
 * nothing is playing or that no cross-fade is running.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace {

/// The bone map's members, in HumanBodyBones order.
constexpr Ref<Transform> Animator::*BoneMembers[HumanBoneCount] = {
    &Animator::hips,          &Animator::spine,         &Animator::chest,         &Animator::neck,
    &Animator::head,          &Animator::leftShoulder,  &Animator::leftUpperArm,  &Animator::leftLowerArm,
    &Animator::leftHand,      &Animator::rightShoulder, &Animator::rightUpperArm, &Animator::rightLowerArm,
    &Animator::rightHand,     &Animator::leftUpperLeg,  &Animator::leftLowerLeg,  &Animator::leftFoot,
    &Animator::rightUpperLeg, &Animator::rightLowerLeg, &Animator::rightFoot,
};

// Gives Parameters() something to return by reference when there is no controller; the static
// lives on after the call, which a local vector would not.
const std::vector<AnimatorControllerParameter>& NoParameters() {
    static const std::vector<AnimatorControllerParameter> none;
    return none;
}

// Fills just the member that belongs to the property and leaves the others at their defaults, so a
// pose value has meaning only together with its channel's property.
PoseValue ReadPose(const Transform& transform, AnimationProperty property) {
    PoseValue value;
    switch (property) {
    case AnimationProperty::Position:
        value.vector = transform.LocalPosition();
        break;
    case AnimationProperty::Rotation:
        value.rotation = transform.LocalRotation();
        break;
    case AnimationProperty::Scale:
        value.vector = transform.LocalScale();
        break;
    case AnimationProperty::Active:
        value.active = transform.GetGameObject().ActiveSelf();
        break;
    }
    return value;
}

// Weight 0 gives `a` and weight 1 gives `b`. A position going from 2 to 10 at weight 0.25 becomes
// 2 + 8 * 0.25 = 4.
PoseValue Blend(AnimationProperty property, const PoseValue& a, const PoseValue& b, float weight) {
    PoseValue result;
    switch (property) {
    case AnimationProperty::Position:
    case AnimationProperty::Scale:
        result.vector = a.vector + (b.vector - a.vector) * weight;
        break;
    case AnimationProperty::Rotation: {
        // A quaternion and its negation are the same rotation, so a negative dot product means
        // that `b` is written on the far side. Flipping its sign makes the slerp turn the shorter
        // way.
        const Quaternion to = glm::dot(a.rotation, b.rotation) < 0 ? -b.rotation : b.rotation;
        result.rotation = glm::normalize(glm::slerp(a.rotation, to, weight));
        break;
    }
    case AnimationProperty::Active:
        // A flag cannot be half set: the side that weighs more decides.
        result.active = weight < 0.5f ? a.active : b.active;
        break;
    }
    return result;
}

// The caller passes one parameter in three forms and the mode picks which one counts. Equals and
// NotEqual look at the integer, with the threshold cut toward zero, so a threshold of 2.9 compares
// as 2. Triggers are tested through the flag, just like bools.
bool Holds(const AnimatorCondition& condition, float number, int integer, bool flag) {
    switch (condition.mode) {
    case AnimatorConditionMode::If:
        return flag;
    case AnimatorConditionMode::IfNot:
        return !flag;
    case AnimatorConditionMode::Greater:
        return number > condition.threshold;
    case AnimatorConditionMode::Less:
        return number < condition.threshold;
    case AnimatorConditionMode::Equals:
        return integer == static_cast<int>(condition.threshold);
    case AnimatorConditionMode::NotEqual:
        return integer != static_cast<int>(condition.threshold);
    }
    (void)integer;
    return false;
}

/// The "animator" trace event: a parameter set or a state entered (`value` null for a state).
void TraceAnimator(const Animator& animator, const char* kind, std::string_view name,
                   const nlohmann::json& value) {
    Trace& trace = animator.GetWorld().GetTrace();
    // Leaves before the object's path and the JSON are built, so an animator costs almost nothing
    // here while tracing is off.
    if (!trace.Enabled())
        return;
    nlohmann::json fields = {
        {"object", animator.GetGameObject().Path()}, {"kind", kind}, {"name", std::string(name)}};
    if (!value.is_null())
        fields["value"] = value;
    trace.Emit("animator", std::move(fields));
}

} // namespace

void Animator::Reflect(TypeBuilder<Animator>& type) {
    type.AssetField<AnimatorController>("runtimeAnimatorController", &Animator::runtimeAnimatorController);
    type.Field("speed", &Animator::speed,
               {.limit = FieldLimit::Range(-AnimatorState::MaxSpeed, AnimatorState::MaxSpeed)});
    type.Field("applyRootMotion", &Animator::applyRootMotion);
    // Field name and member are picked by the same index, so BoneMembers has to stay in
    // HumanBodyBones order; swapping two entries would load a scene's bone into the wrong member.
    for (int bone = 0; bone < HumanBoneCount; ++bone)
        type.Field(BoneFieldName(static_cast<HumanBodyBones>(bone)), BoneMembers[bone],
                   {.group = "Humanoid Bones"});
    type.Operation("SetTrigger", &Animator::SetTriggerOperation);
    type.Operation("ResetTrigger", &Animator::ResetTriggerOperation);
}

const std::vector<AnimatorControllerParameter>& Animator::Parameters() const {
    return runtimeAnimatorController ? runtimeAnimatorController->Parameters() : NoParameters();
}

// Calls Bind() directly because Sync() does nothing when the controller is unchanged, while
// enabling must reset the state machine and read the rest poses again.
void Animator::OnEnable() {
    Bind();
    GetWorld().System<AnimationSystem>().Register(*this);
}

void Animator::OnDisable() {
    // The lookup may find no animation system, in which case there is nothing to leave.
    if (auto* system = GetWorld().FindSystem<AnimationSystem>())
        system->Unregister(*this);
}

// Compares the controller pointers, so assigning another controller object triggers a full rebind,
// and assigning the same one again keeps the state and parameters.
void Animator::Sync() {
    if (bound_ != runtimeAnimatorController)
        Bind();
}

// Rebuilds everything that depends on the controller's layout. `bound_` is set first because the
// rest of the function and Restart() read from it; with no controller the arrays all end up empty.
void Animator::Bind() {
    bound_ = runtimeAnimatorController;
    bindings_.clear();
    values_.clear();
    if (bound_) {
        const auto& channels = bound_->Channels();
        // One binding per channel, including channels without a target, so that a channel index is
        // valid in the bindings as well as in the pose buffers.
        bindings_.resize(channels.size());
        for (std::size_t i = 0; i < channels.size(); ++i) {
            Transform* target =
                channels[i].path.empty() ? &GetTransform() : GetTransform().Find(channels[i].path);
            // A path the rig lacks is skipped: its channel stays unbound.
            bindings_[i].target = target;
            if (target)
                bindings_[i].rest = ReadPose(*target, channels[i].property);
        }
    }
    poseA_.assign(bindings_.size(), PoseValue{});
    poseB_.assign(bindings_.size(), PoseValue{});
    writtenA_.assign(bindings_.size(), 0);
    writtenB_.assign(bindings_.size(), 0);
    // A state whose clips hold every track at one value gives the same pose at every time: a hand's open,
    // grip and pinch poses, blended by the grip.
    stillStates_.clear();
    // The pose buffers were just reset, so a remembered sample would make
    // CurrentPoseStillSampled() accept default values as the state's pose.
    sampledState_ = -1;
    if (bound_)
        for (const AnimatorState& state : bound_->States()) {
            // A missing clip counts as still, since it adds no movement. One moving blend clip is
            // enough to make the whole state count as moving.
            auto still = [](const AnimationClip* clip) { return !clip || clip->Still(); };
            bool holds = still(state.clip.get());
            for (const AnimatorBlendMotion& motion : state.blend)
                holds = holds && still(motion.clip.get());
            stillStates_.push_back(holds ? 1 : 0);
        }
    Restart();
}

// Puts the machine back before its first frame without touching the bindings. Values are added in
// the controller's parameter order, because conditions, blends and speed parameters refer to them
// by index.
void Animator::Restart() {
    values_.clear();
    if (bound_)
        for (const AnimatorControllerParameter& parameter : bound_->Parameters()) {
            ParameterValue value;
            value.number = parameter.defaultFloat;
            value.integer = parameter.defaultInt;
            // A trigger starts unset whatever its default says, so that no transition fires from a
            // trigger nobody set.
            value.flag =
                parameter.type == AnimatorControllerParameterType::Trigger ? false : parameter.defaultBool;
            values_.push_back(value);
        }
    // No state is entered here; the next Evaluate() sees -1 and enters the entry state.
    current_ = -1;
    currentTime_ = 0;
    next_ = -1;
    nextTime_ = 0;
    transitionElapsed_ = 0;
    transitionDuration_ = 0;
}

// Searches the assigned controller rather than the bound one. The index therefore fits `values_`
// only while the two are the same, which writers ensure with Sync() and readers check themselves.
// A matching name of another type does not count, and -1 means not found.
int Animator::FindParameterOfType(std::string_view name, AnimatorControllerParameterType type) const {
    const auto& parameters = Parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].type == type && parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Syncs before searching, so a value set right after a controller change lands in the new
// controller's values instead of being wiped by a later rebind.
int Animator::ParameterForWrite(std::string_view name, AnimatorControllerParameterType type) {
    Sync();
    const int index = FindParameterOfType(name, type);
    if (index < 0)
        WarnOnce(name, type);
    return index;
}

// Remembers the name alone, so a second failed write under that name stays silent even with
// another type. Rebinding does not clear the list.
void Animator::WarnOnce(std::string_view name, AnimatorControllerParameterType type) {
    for (const std::string& warned : warned_)
        if (warned == name)
            return;
    warned_.emplace_back(name);
    Log::Warning("Animator on '" + ObjectName() + "' has no " + ToString(type) + " parameter '" +
                     std::string(name) + "'" +
                     (runtimeAnimatorController ? " in '" + runtimeAnimatorController->Path() + "'"
                                                : std::string(" (it has no controller)")) +
                     "; the value is ignored.",
                 this);
}

void Animator::SetTrigger(std::string_view name) {
    const int index = ParameterForWrite(name, AnimatorControllerParameterType::Trigger);
    if (index < 0)
        return;
    // Setting a trigger that is already set changes nothing, so two calls before a transition
    // takes it count as one; both calls are traced.
    values_[static_cast<std::size_t>(index)].flag = true;
    TraceAnimator(*this, "trigger", name, true);
}

void Animator::ResetTrigger(std::string_view name) {
    const int index = ParameterForWrite(name, AnimatorControllerParameterType::Trigger);
    if (index >= 0)
        values_[static_cast<std::size_t>(index)].flag = false;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int index = ParameterForWrite(name, AnimatorControllerParameterType::Float);
    if (index < 0)
        return;
    float& stored = values_[static_cast<std::size_t>(index)].number;
    // Only changes are traced: a hand writes its grip every frame.
    if (stored == value)
        return;
    stored = value;
    TraceAnimator(*this, "float", name, value);
}

void Animator::SetBool(std::string_view name, bool value) {
    const int index = ParameterForWrite(name, AnimatorControllerParameterType::Bool);
    if (index < 0)
        return;
    bool& stored = values_[static_cast<std::size_t>(index)].flag;
    if (stored == value)
        return;
    stored = value;
    TraceAnimator(*this, "bool", name, value);
}

void Animator::SetInteger(std::string_view name, int value) {
    const int index = ParameterForWrite(name, AnimatorControllerParameterType::Int);
    if (index < 0)
        return;
    int& stored = values_[static_cast<std::size_t>(index)].integer;
    if (stored == value)
        return;
    stored = value;
    TraceAnimator(*this, "int", name, value);
}

float Animator::GetFloat(std::string_view name) const {
    const int index = FindParameterOfType(name, AnimatorControllerParameterType::Float);
    if (index < 0)
        return 0;
    // A const read cannot rebind. When the assigned controller is not bound yet, the index belongs
    // to the new parameter list and must not be used on the old `values_`, so the default that the
    // rebind will store is returned.
    if (bound_ != runtimeAnimatorController)
        return Parameters()[static_cast<std::size_t>(index)].defaultFloat;
    return values_[static_cast<std::size_t>(index)].number;
}

bool Animator::GetBool(std::string_view name) const {
    const int index = FindParameterOfType(name, AnimatorControllerParameterType::Bool);
    if (index < 0)
        return false;
    if (bound_ != runtimeAnimatorController)
        return Parameters()[static_cast<std::size_t>(index)].defaultBool;
    return values_[static_cast<std::size_t>(index)].flag;
}

int Animator::GetInteger(std::string_view name) const {
    const int index = FindParameterOfType(name, AnimatorControllerParameterType::Int);
    if (index < 0)
        return 0;
    if (bound_ != runtimeAnimatorController)
        return Parameters()[static_cast<std::size_t>(index)].defaultInt;
    return values_[static_cast<std::size_t>(index)].integer;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    const int index = static_cast<int>(bone);
    // The enum may hold a number outside the bone range, which must not reach the array.
    if (index < 0 || index >= HumanBoneCount)
        return nullptr;
    return (this->*BoneMembers[index]).Get();
}

// Reads the bound controller, so after a controller change it names the old state until the next
// Sync().
std::string_view Animator::CurrentStateName() const {
    if (!bound_ || current_ < 0)
        return {};
    return bound_->States()[static_cast<std::size_t>(current_)].name;
}

bool Animator::IsInState(std::string_view name) const {
    // The index check keeps an empty name from matching the empty result given before the first
    // frame.
    return current_ >= 0 && CurrentStateName() == name;
}

std::string_view Animator::NextStateName() const {
    if (!bound_ || next_ < 0)
        return {};
    return bound_->States()[static_cast<std::size_t>(next_)].name;
}

// The time is not wrapped: 3 seconds into a clip of 2 seconds gives 1.5, and a looping clip goes
// on counting past 1. A state without a clip reports plain seconds, as if its clip lasted one
// second.
float Animator::CurrentStateNormalizedTime() const {
    if (!bound_ || current_ < 0)
        return 0;
    const AnimatorState& state = bound_->States()[static_cast<std::size_t>(current_)];
    return state.clip ? currentTime_ / state.clip->Length() : currentTime_;
}

// The animator's own speed is not included, because Evaluate() has already multiplied it into the
// step. A negative parameter index means the state has no speed parameter.
float Animator::StateSpeed(int state) const {
    const AnimatorState& s = bound_->States()[static_cast<std::size_t>(state)];
    float rate = s.speed;
    if (s.speedParameter >= 0)
        rate *= values_[static_cast<std::size_t>(s.speedParameter)].number;
    return rate;
}

// The exit time and the conditions must all hold; a transition with neither holds at once. An exit
// time of 0.75 on a clip of 2 seconds is reached at 1.5 seconds and, in forward play, stays
// reached in later loops.
bool Animator::ConditionsHold(const AnimatorStateTransition& transition) const {
    if (transition.hasExitTime && CurrentStateNormalizedTime() < transition.exitTime)
        return false;
    for (const AnimatorCondition& condition : transition.conditions) {
        const ParameterValue& value = values_[static_cast<std::size_t>(condition.parameter)];
        const bool isInt = bound_->Parameters()[static_cast<std::size_t>(condition.parameter)].type ==
                           AnimatorControllerParameterType::Int;
        // Int parameters keep their value in `integer`, so it is converted here for Greater and
        // Less; an int of 3 then passes a threshold of 2.5.
        const float number = isInt ? static_cast<float>(value.integer) : value.number;
        if (!Holds(condition, number, value.integer, value.flag))
            return false;
    }
    return true;
}

// Takes the first transition that holds, so list order is priority, and transitions from any state
// come before those of the current state. At most one is taken per call. Needs a current state.
bool Animator::TryTransitions() {
    for (const AnimatorStateTransition& transition : bound_->AnyStateTransitions()) {
        // Without this check, an any-state transition whose bool stays true would restart its own
        // destination again and again.
        if (transition.destination == current_ && !transition.canTransitionToSelf)
            continue;
        if (ConditionsHold(transition)) {
            StartTransition(transition);
            return true;
        }
    }
    for (const AnimatorStateTransition& transition :
         bound_->States()[static_cast<std::size_t>(current_)].transitions)
        if (ConditionsHold(transition)) {
            StartTransition(transition);
            return true;
        }
    return false;
}

void Animator::StartTransition(const AnimatorStateTransition& transition) {
    // The transition takes the triggers it tested, so one SetTrigger moves the machine once.
    for (const AnimatorCondition& condition : transition.conditions)
        if (bound_->Parameters()[static_cast<std::size_t>(condition.parameter)].type ==
            AnimatorControllerParameterType::Trigger)
            values_[static_cast<std::size_t>(condition.parameter)].flag = false;
    // Without a duration there is nothing to blend: the destination becomes current at once, and
    // this frame already shows its pose at time 0.
    if (transition.duration <= 0) {
        EnterState(transition.destination);
        return;
    }
    next_ = transition.destination;
    nextTime_ = 0;
    transitionElapsed_ = 0;
    transitionDuration_ = transition.duration;
    // The state is traced when the cross-fade begins. Evaluate() later makes it current without
    // EnterState(), so it is not traced twice.
    TraceAnimator(*this, "state", bound_->States()[static_cast<std::size_t>(next_)].name, nullptr);
}

// Clearing `next_` matters as much as setting the state, since a leftover index would be read as a
// running cross-fade.
void Animator::EnterState(int state) {
    current_ = state;
    currentTime_ = 0;
    next_ = -1;
    TraceAnimator(*this, "state", bound_->States()[static_cast<std::size_t>(state)].name, nullptr);
}

// The order of the steps matters: times advance first, root motion uses the span just played, then
// the cross-fade may end, and transitions are tested before the pose is written so that a cut
// shows in the same frame.
void Animator::Evaluate(float deltaTime) {
    Sync();
    if (!bound_ || bound_->States().empty())
        return;
    if (current_ < 0)
        EnterState(bound_->EntryState());
    const float step = deltaTime * speed;
    // Kept from before the advance because root motion needs both ends of the span, for the state
    // being left and for the one being entered.
    const int state = current_, nextState = next_;
    const float from = currentTime_, nextFrom = nextTime_;
    currentTime_ += step * StateSpeed(current_);
    if (next_ >= 0)
        nextTime_ += step * StateSpeed(next_);
    // Runs before a finished cross-fade replaces the current state, so both states still add their
    // share. The weight looks one step ahead to match the one the pose gets below, and it is
    // clamped to 1 on the frame the cross-fade ends.
    if (applyRootMotion)
        ApplyRootMotion(state, from, currentTime_, nextState, nextFrom, nextTime_,
                        nextState >= 0 && transitionDuration_ > 0
                            ? std::clamp((transitionElapsed_ + step) / transitionDuration_, 0.0f, 1.0f)
                            : 0.0f);
    if (next_ >= 0) {
        transitionElapsed_ += step;
        if (transitionElapsed_ >= transitionDuration_) {
            current_ = next_;
            // The next state has been playing since the cross-fade began, so its time is carried
            // over; starting from 0 would make the pose jump.
            currentTime_ = nextTime_;
            next_ = -1;
        }
    }
    // A running cross-fade is not interrupted. One that ended just above leaves the machine free
    // to start another in the same frame.
    if (next_ < 0)
        TryTransitions();
    // A cross-fade begun in this frame has weight 0. With a duration of 0.25 and steps of 0.1, the
    // weights go 0, 0.4, 0.8, and then the next state takes over.
    const float weight = next_ >= 0 && transitionDuration_ > 0
                             ? std::clamp(transitionElapsed_ / transitionDuration_, 0.0f, 1.0f)
                             : 0;
    ApplyPose(weight);
}

// Fills `pose` just for the channels the state animates and marks them in `written`; other entries
// may hold values from earlier samples, so callers must check the flag first.
void Animator::SamplePose(int state, float time, std::vector<PoseValue>& pose,
                          std::vector<char>& written) const {
    std::fill(written.begin(), written.end(), 0);
    const AnimatorState& s = bound_->States()[static_cast<std::size_t>(state)];
    if (s.clip) {
        const float clipTime = s.clip->WrapTime(time);
        const auto& tracks = s.clip->Tracks();
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const auto channel = static_cast<std::size_t>(s.trackChannels[t]);
            pose[channel] = s.clip->SampleAt(t, clipTime);
            written[channel] = 1;
        }
    }
    const auto& channels = bound_->Channels();
    // Blend motions are layered in order, each over the result so far. With the clip at 0 and two
    // motions at 10 and 20, both weighing 0.5, the value goes to 5 and then to 12.5, so reordering
    // them changes the pose.
    for (const AnimatorBlendMotion& motion : s.blend) {
        const float weight =
            std::clamp(values_[static_cast<std::size_t>(motion.parameter)].number, 0.0f, 1.0f);
        const float clipTime = motion.clip->WrapTime(time);
        const auto& tracks = motion.clip->Tracks();
        // Written at every weight, 0 included, so that a value going back to 0 takes the pose back.
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const auto channel = static_cast<std::size_t>(motion.trackChannels[t]);
            // A channel that nothing has written yet blends from the rest pose, not from what an
            // earlier frame left in the buffer.
            const PoseValue& from = written[channel] ? pose[channel] : bindings_[channel].rest;
            pose[channel] =
                Blend(channels[channel].property, from, motion.clip->SampleAt(t, clipTime), weight);
            written[channel] = 1;
        }
    }
}

// Not a pure query: it records the state and weights as sampled, so the caller must sample
// `poseA_` whenever this returns false.
bool Animator::CurrentPoseStillSampled() {
    if (stillStates_[static_cast<std::size_t>(current_)] == 0) {
        // The caller is about to fill `poseA_` with a moving state's pose, so a still state that
        // comes later must be sampled anew.
        sampledState_ = -1;
        return false;
    }
    const auto& blend = bound_->States()[static_cast<std::size_t>(current_)].blend;
    // The size is compared before the resize below; afterwards it would match in any case.
    bool same = sampledState_ == current_ && sampledWeights_.size() == blend.size();
    sampledWeights_.resize(blend.size());
    for (std::size_t i = 0; i < blend.size(); ++i) {
        // Clamped as in SamplePose(), so a parameter moving from 1.2 to 1.5 leaves the weight at 1
        // and needs no new sample.
        const float weight = std::clamp(values_[static_cast<std::size_t>(blend[i].parameter)].number, 0.0f, 1.0f);
        same = same && sampledWeights_[i] == weight;
        sampledWeights_[i] = weight;
    }
    sampledState_ = current_;
    return same;
}

void Animator::ApplyPose(float weight) {
    // The pose is still written to the targets below every frame, so that anything else that
    // moved them is put back, as with a fresh sample.
    if (!CurrentPoseStillSampled())
        SamplePose(current_, currentTime_, poseA_, writtenA_);
    const bool blending = next_ >= 0;
    if (blending)
        SamplePose(next_, nextTime_, poseB_, writtenB_);
    const auto& channels = bound_->Channels();
    for (std::size_t c = 0; c < bindings_.size(); ++c) {
        const bool a = writtenA_[c] != 0;
        const bool b = blending && writtenB_[c] != 0;
        // A channel that neither state animates is left alone, so other code may drive that
        // transform.
        if (!a && !b)
            continue;
        Transform* target = bindings_[c].target.Get();
        // The path was not found when binding, or the transform has since gone.
        if (!target)
            continue;
        const AnimationProperty property = channels[c].property;
        // With root motion the root's own position and rotation tracks move it by their change
        // instead (ApplyRootMotion).
        if (applyRootMotion && channels[c].path.empty() &&
            (property == AnimationProperty::Position || property == AnimationProperty::Rotation))
            continue;
        // A side that does not animate the channel stands in with the rest pose, so the channel
        // fades to or from rest instead of snapping.
        const PoseValue& from = a ? poseA_[c] : bindings_[c].rest;
        const PoseValue value =
            blending ? Blend(property, from, b ? poseB_[c] : bindings_[c].rest, weight) : from;
        // Each setter runs only when the value differs, so a held pose causes no writes while its
        // targets stay in place.
        switch (property) {
        case AnimationProperty::Position:
            if (target->LocalPosition() != value.vector)
                target->SetLocalPosition(value.vector);
            break;
        case AnimationProperty::Scale:
            if (target->LocalScale() != value.vector)
                target->SetLocalScale(value.vector);
            break;
        case AnimationProperty::Rotation:
            if (target->LocalRotation() != value.rotation)
                target->SetLocalRotation(value.rotation);
            break;
        case AnimationProperty::Active:
            if (target->GetGameObject().ActiveSelf() != value.active)
                target->GetGameObject().SetActive(value.active);
            break;
        }
    }
}

// Uses the state's own clip alone; its blend motions add no root motion. Without a clip, root
// tracks or elapsed play time, the result is no movement and no turn.
Animator::RootMotion Animator::RootMotionOf(int state, float from, float to) const {
    RootMotion motion;
    const AnimatorState& s = bound_->States()[static_cast<std::size_t>(state)];
    if (!s.clip || to == from)
        return motion;
    const AnimationTrack* position = nullptr;
    const AnimationTrack* rotation = nullptr;
    for (const AnimationTrack& track : s.clip->Tracks())
        if (track.path.empty() && track.property == AnimationProperty::Position)
            position = &track;
        else if (track.path.empty() && track.property == AnimationProperty::Rotation)
            rotation = &track;
    if (!position && !rotation)
        return motion;
    // The motion of the clip from time a to time b, in the root's own frame at a.
    auto segment = [&](float a, float b) {
        RootMotion part;
        // Without a rotation track the frame is the identity and position changes pass through
        // unturned. If the clip faces 90 degrees about Y at `a` and moves 1 along X, the inverse
        // turns that into 1 along the root's own Z.
        const Quaternion start = rotation ? rotation->Sample(a).rotation : Quaternion(1, 0, 0, 0);
        const Quaternion inverse = glm::inverse(start);
        if (rotation)
            part.rotation = inverse * rotation->Sample(b).rotation;
        if (position)
            part.position = inverse * (position->Sample(b).vector - position->Sample(a).vector);
        return part;
    };
    // The next move is given in the frame reached so far, so it is turned by the total rotation
    // first; updating the rotation before the position would turn it twice.
    auto append = [](RootMotion& total, const RootMotion& next) {
        total.position += total.rotation * next.position;
        total.rotation = total.rotation * next.rotation;
    };
    const float length = s.clip->Length();
    if (!s.clip->Loop() || to < from)
        return segment(s.clip->WrapTime(from), s.clip->WrapTime(to));
    // A looping clip that wrapped carries on from its end at its start, so a walk keeps going.
    const float startLoop = std::floor(from / length);
    // Counts how often the end of the clip was crossed. Going from 1.5 to 2.5 in a clip of 2
    // seconds gives loops 0 and 1, so one wrap: 1.5 to 2, then 0 to 0.5.
    const float endLoop = std::floor(to / length);
    // The cap bounds the loop below on a very long step: ten wraps are treated as four, which
    // gives the tail, three whole plays and the head.
    const float wraps = std::min(endLoop - startLoop, 4.0f);
    if (wraps <= 0)
        return segment(s.clip->WrapTime(from), s.clip->WrapTime(to));
    motion = segment(s.clip->WrapTime(from), length);
    for (float loop = 1; loop < wraps; ++loop)
        append(motion, segment(0, length));
    append(motion, segment(0, s.clip->WrapTime(to)));
    return motion;
}

// Blends the two states' movements by the cross-fade weight and adds the result to the transform's
// present pose, so movement made by other code is kept.
void Animator::ApplyRootMotion(int state, float from, float to, int nextState, float nextFrom, float nextTo,
                               float weight) {
    RootMotion motion = RootMotionOf(state, from, to);
    if (nextState >= 0) {
        const RootMotion next = RootMotionOf(nextState, nextFrom, nextTo);
        motion.position += (next.position - motion.position) * weight;
        motion.rotation = glm::normalize(glm::slerp(motion.rotation, next.rotation, weight));
    }
    // Skips both setters when the clip did not move the root.
    if (motion.position == Vector3(0.0f) && motion.rotation == Quaternion(1, 0, 0, 0))
        return;
    Transform& self = GetTransform();
    // Position comes before rotation because the move is given in the frame from before the turn.
    // For an object turned 90 degrees about Y, a move of 1 along its own Z becomes 1 along its
    // parent's X.
    self.SetLocalPosition(self.LocalPosition() + self.LocalRotation() * motion.position);
    self.SetLocalRotation(self.LocalRotation() * motion.rotation);
}

} // namespace bl

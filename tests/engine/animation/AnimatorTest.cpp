/*
 * Drives an Animator through whole frames of a small world and looks at the state it is in and at
 * the pose of its rig. A test builds a controller in code, hands it to the rig, sets parameters
 * and then calls Step, which runs the animation for one frame. Parameters can be set as soon as a
 * controller is assigned, but no state is entered before the first Step. That first frame already
 * advances the entry state, whereas a state reached by a transition starts at time 0 in the frame
 * that enters it. The expected times and positions below follow from this.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Trace.h"
#include "support/TestWorld.h"

#include "AnimationTestData.h"

#include <gtest/gtest.h>

using namespace bl;
using namespace bl::testing;

namespace {

using Type = AnimatorControllerParameterType;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// A rig "Rig" with a child "Bone", an animator on the rig, and frames of 1/8 s so that times
/// add up exactly.
struct Rig {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // references below point to objects that live in this world.
    TestWorld test;
    GameObject& root = test.Create("Rig");
    GameObject& bone = test.CreateChild(root, "Bone");
    Animator& animator = root.AddComponent<Animator>();

    // An eighth of a second is exact in binary, so sums such as 12 * 0.125 = 1.5 carry no rounding
    // and a test can count frames up to an exact limit.
    Rig() { test.frameTime = 0.125f; }
    // Assigning the controller does not enter a state; that happens in the next Step.
    void Play(std::shared_ptr<const AnimatorController> controller) {
        animator.runtimeAnimatorController = std::move(controller);
    }
    // Relative to the rig, which is the space the tracks write in, so moving the rig itself would
    // not change it.
    Vector3 BonePosition() const { return bone.GetTransform().LocalPosition(); }
};

/// States "A" (bone at the origin) and "B" (bone at (2, 0, 0)), with A → B on the trigger "Go"
/// and B → A on "Go" too, so that a trigger that is not consumed would bounce back at once.
std::shared_ptr<const AnimatorController> PingPong(float duration = 0) {
    // The leading 0 is the index of "Go" in the parameter list below, and the 1 and 0 given to
    // Transition are indices into the list of states.
    const AnimatorCondition go{0, AnimatorConditionMode::If, 0};
    return std::make_shared<const AnimatorController>(
        "ping-pong", std::vector{Parameter("Go", Type::Trigger)},
        std::vector{State("A", HoldClip("Bone", {0, 0, 0}), {Transition(1, {go}, duration)}),
                    State("B", HoldClip("Bone", {2, 0, 0}), {Transition(0, {go}, duration)})},
        std::vector<AnimatorStateTransition>{});
}

} // namespace

TEST(Animator, StartsInTheEntryStateAndPosesItsRig) {
    Rig rig;
    // Moved away from where state A holds it, so that the check below can only pass if the
    // animator has written the pose.
    rig.bone.GetTransform().SetLocalPosition({5, 5, 5});
    rig.Play(PingPong());
    // No state has been entered before the first frame, and the name is then empty.
    EXPECT_EQ(rig.animator.CurrentStateName(), "");
    rig.test.Step();
    EXPECT_TRUE(rig.animator.IsInState("A"));
    ExpectNear(rig.BonePosition(), {0, 0, 0});
}

TEST(Animator, ATriggerIsConsumedByTheTransitionThatUsesIt) {
    Rig rig;
    rig.Play(PingPong());
    rig.test.Step();
    rig.animator.SetTrigger("Go");
    // With a duration of 0 the switch and the new state's pose both land in this one frame.
    rig.test.Step();
    EXPECT_TRUE(rig.animator.IsInState("B"));
    ExpectNear(rig.BonePosition(), {2, 0, 0});
    // Five more frames, an odd number: a trigger that stayed set would bounce the machine back and
    // forth and leave it in A.
    rig.test.Step(5);
    EXPECT_TRUE(rig.animator.IsInState("B")) << "the trigger moved the machine more than once";

    // Reset before the frame: nothing moves.
    rig.animator.SetTrigger("Go");
    rig.animator.ResetTrigger("Go");
    rig.test.Step(2);
    EXPECT_TRUE(rig.animator.IsInState("B"));
}

// The transition has no conditions, so its exit time alone decides when it is taken.
TEST(Animator, ExitTimeHoldsATransitionBackUntilItsNormalisedTime) {
    Rig rig;
    AnimatorStateTransition later;
    later.destination = 1;
    later.hasExitTime = true;
    later.exitTime = 1.5f; // halfway through the second loop of a one-second clip
    rig.Play(std::make_shared<const AnimatorController>(
        "exit", std::vector<AnimatorControllerParameter>{},
        std::vector{State("A", HoldClip("Bone", {0, 0, 0}), {later}),
                    State("B", HoldClip("Bone", {1, 0, 0}))},
        std::vector<AnimatorStateTransition>{}));
    rig.test.Step(11); // 1.375 s of A
    EXPECT_TRUE(rig.animator.IsInState("A"));
    // The normalised time counts whole loops too instead of wrapping at 1, which is what makes an
    // exit time of 1.5 possible.
    EXPECT_FLOAT_EQ(rig.animator.CurrentStateNormalizedTime(), 1.375f);
    // The twelfth frame brings the time to exactly 1.5, so reaching the exit time is enough; it
    // need not be passed.
    rig.test.Step();
    EXPECT_TRUE(rig.animator.IsInState("B"));
}

TEST(Animator, CrossFadeBlendsBothPosesOverItsDuration) {
    Rig rig;
    const AnimatorCondition go{0, AnimatorConditionMode::If, 0};
    // A clip with one position key and one yaw key, so any change of the pose during the fade
    // comes from the blend and not from the clips playing on.
    auto pose = [](Vector3 position, float yaw) {
        return std::make_shared<const AnimationClip>(
            "pose", 1.0f, true,
            std::vector{VectorTrack("Bone", AnimationProperty::Position, {{0.0f, position}}),
                        RotationTrack("Bone", {{0.0f, Vector3(0, yaw, 0)}})});
    };
    rig.Play(std::make_shared<const AnimatorController>(
        "fade", std::vector{Parameter("Go", Type::Trigger)},
        std::vector{State("A", pose({0, 0, 0}, 0), {Transition(1, {go}, 0.5f)}),
                    State("B", pose({2, 0, 0}, 90))},
        std::vector<AnimatorStateTransition>{}));
    rig.test.Step();
    rig.animator.SetTrigger("Go");
    rig.test.Step(); // the fade begins: still all A
    EXPECT_TRUE(rig.animator.IsInTransition());
    EXPECT_EQ(rig.animator.NextStateName(), "B");
    ExpectNear(rig.BonePosition(), {0, 0, 0});
    rig.test.Step(2); // 0.25 s of 0.5 s
    EXPECT_TRUE(rig.animator.IsInState("A")) << "the state left stays current until the fade ends";
    // Half of the fade has passed, so the weight is 0.25 / 0.5 = 0.5: the position is midway
    // between x = 0 and x = 2, and the yaw is 45 of 90 degrees.
    ExpectNear(rig.BonePosition(), {1, 0, 0});
    ExpectNear(rig.bone.GetTransform().LocalRotation() * math::Forward(),
               {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    // Now 0.5 s have passed since the fade began. The weight is 1, B becomes the current state and
    // the transition is over.
    rig.test.Step(2);
    EXPECT_TRUE(rig.animator.IsInState("B"));
    EXPECT_FALSE(rig.animator.IsInTransition());
    ExpectNear(rig.BonePosition(), {2, 0, 0});
}

TEST(Animator, AnyStateTransitionsLeaveEveryStateButDoNotRestartTheirOwn) {
    Rig rig;
    // Leads to state 2, "Hurt", while parameter 1, "Pain", is above 0.5. It is listed with the
    // controller and not with a state, so it applies whichever state is current.
    AnimatorStateTransition hurt = Transition(2, {{1, AnimatorConditionMode::Greater, 0.5f}});
    rig.Play(std::make_shared<const AnimatorController>(
        "any", std::vector{Parameter("Go", Type::Trigger), Parameter("Pain", Type::Float)},
        std::vector{
            State("A", HoldClip("Bone", {0, 0, 0}), {Transition(1, {{0, AnimatorConditionMode::If, 0}})}),
            State("B", HoldClip("Bone", {1, 0, 0})), State("Hurt", HoldClip("Bone", {0, -1, 0}))},
        std::vector{hurt}));
    rig.test.Step();
    rig.animator.SetTrigger("Go");
    rig.test.Step();
    ASSERT_TRUE(rig.animator.IsInState("B"));
    // Pain stays at 1 from here on, so the condition holds in every later frame. If the transition
    // could lead from Hurt to Hurt, it would start the state again each time.
    rig.animator.SetFloat("Pain", 1);
    rig.test.Step();
    EXPECT_TRUE(rig.animator.IsInState("Hurt"));
    ExpectNear(rig.BonePosition(), {0, -1, 0});
    rig.test.Step(4);
    EXPECT_TRUE(rig.animator.IsInState("Hurt"));
    // Hurt starts at time 0 in the frame that enters it, and four more frames of 0.125 s make 0.5.
    // A restart in any of them would leave a smaller time.
    EXPECT_FLOAT_EQ(rig.animator.CurrentStateNormalizedTime(), 0.5f) << "the state restarted";
}

TEST(Animator, ConditionsCompareTheirParameter) {
    struct Case {
        Type type;
        AnimatorConditionMode mode;
        float threshold;
        // Held as a float for all the types and converted when it is set: any value but 0 is true
        // for a bool, and an int is cast.
        float value;
        bool taken;
    };
    // The rows where the value equals the threshold fix the comparisons as strict: neither Greater
    // nor Less is met by an equal value.
    const Case cases[] = {
        {Type::Bool, AnimatorConditionMode::If, 0, 1, true},
        {Type::Bool, AnimatorConditionMode::If, 0, 0, false},
        {Type::Bool, AnimatorConditionMode::IfNot, 0, 0, true},
        {Type::Bool, AnimatorConditionMode::IfNot, 0, 1, false},
        {Type::Float, AnimatorConditionMode::Greater, 0.5f, 0.75f, true},
        {Type::Float, AnimatorConditionMode::Greater, 0.5f, 0.5f, false},
        {Type::Float, AnimatorConditionMode::Less, 0.5f, 0.25f, true},
        {Type::Float, AnimatorConditionMode::Less, 0.5f, 0.5f, false},
        {Type::Int, AnimatorConditionMode::Equals, 3, 3, true},
        {Type::Int, AnimatorConditionMode::Equals, 3, 4, false},
        {Type::Int, AnimatorConditionMode::NotEqual, 3, 4, true},
        {Type::Int, AnimatorConditionMode::NotEqual, 3, 3, false},
        {Type::Int, AnimatorConditionMode::Greater, 3, 4, true},
        {Type::Int, AnimatorConditionMode::Greater, 3, 3, false},
        {Type::Int, AnimatorConditionMode::Less, 3, 2, true},
        {Type::Int, AnimatorConditionMode::Less, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.type)) + " " + std::to_string(static_cast<int>(c.mode)) + " " +
                     std::to_string(c.value));
        Rig rig;
        // The states have no clips, so only the decision of the machine is tested. The condition's
        // 0 is the index of the single parameter "P".
        rig.Play(std::make_shared<const AnimatorController>(
            "conditions", std::vector{Parameter("P", c.type)},
            std::vector{State("A", nullptr, {Transition(1, {{0, c.mode, c.threshold}})}),
                        State("B", nullptr)},
            std::vector<AnimatorStateTransition>{}));
        if (c.type == Type::Bool)
            rig.animator.SetBool("P", c.value != 0);
        else if (c.type == Type::Float)
            rig.animator.SetFloat("P", c.value);
        else
            rig.animator.SetInteger("P", static_cast<int>(c.value));
        // One frame is enough: the entry state is entered and its transitions are tested in the
        // same step.
        rig.test.Step();
        EXPECT_EQ(rig.animator.IsInState("B"), c.taken);
    }
}

TEST(Animator, SpeedScalesPlaybackAndTheStatesSpeedParameter) {
    Rig rig;
    AnimatorState walk =
        State("Walk", std::make_shared<const AnimationClip>(
                          "walk", 1.0f, true,
                          std::vector{VectorTrack("Bone", AnimationProperty::Position,
                                                  {{0.0f, Vector3(0)}, {1.0f, Vector3(4, 0, 0)}})}));
    // An index into the controller's parameters, here "Rate". Its value multiplies the speed of
    // this state.
    walk.speedParameter = 0;
    AnimatorControllerParameter rate = Parameter("Rate", Type::Float);
    // Starts the rate at 1, so the first frame below plays at normal speed without a call to
    // SetFloat.
    rate.defaultFloat = 1;
    rig.Play(std::make_shared<const AnimatorController>("walk", std::vector{rate}, std::vector{walk},
                                                        std::vector<AnimatorStateTransition>{}));
    rig.test.Step(); // 0.125 s
    // The bone moves 4 units in a second, so 0.125 s gives x = 0.5.
    ExpectNear(rig.BonePosition(), {0.5f, 0, 0});
    rig.animator.speed = 2;
    rig.test.Step(); // + 0.25
    // The animator's speed of 2 doubles the step: 0.125 + 0.25 = 0.375 s, and 0.375 * 4 = 1.5.
    ExpectNear(rig.BonePosition(), {1.5f, 0, 0});
    rig.animator.SetFloat("Rate", 0.5f);
    rig.test.Step(); // + 0.125
    // Both factors multiply: 2 * 0.5 = 1, so the frame adds 0.125 s. The time is then 0.5 s and x
    // = 2.
    ExpectNear(rig.BonePosition(), {2.0f, 0, 0});
    // A speed of 0 freezes the state where it is; the pose must neither advance nor fall back to
    // the start.
    rig.animator.speed = 0;
    rig.test.Step(3);
    ExpectNear(rig.BonePosition(), {2.0f, 0, 0});
}

TEST(Animator, SpeedsPastTheFloatRangeKeepThePoseOnTheClip) {
    // Set from code, which no scene limit guards: the play time overflows to infinity at once.
    Rig rig;
    AnimatorState walk =
        State("Walk", std::make_shared<const AnimationClip>(
                          "walk", 1.0f, true,
                          std::vector{VectorTrack("Bone", AnimationProperty::Position,
                                                  {{0.0f, Vector3(0)}, {1.0f, Vector3(4, 0, 0)}})}));
    walk.speed = 1e9f;
    rig.Play(std::make_shared<const AnimatorController>("walk", std::vector<AnimatorControllerParameter>{},
                                                        std::vector{walk},
                                                        std::vector<AnimatorStateTransition>{}));
    // Multiplied by the state's 1e9 this is 3e47, far above the largest float of about 3.4e38, so
    // the product is infinite.
    rig.animator.speed = 3e38f;
    for (int frame = 0; frame < 3; ++frame) {
        rig.test.Step();
        const Vector3 position = rig.BonePosition();
        // Where in the clip the pose lands is left open; it has to stay between the two keys. A
        // NaN would fail these bounds as well, since it compares false with every number.
        EXPECT_GE(position.x, 0.0f) << frame;
        EXPECT_LE(position.x, 4.0f) << frame;
    }
    rig.animator.speed = -3e38f; // inf - inf: NaN
    rig.test.Step();
    EXPECT_GE(rig.BonePosition().x, 0.0f);
    EXPECT_LE(rig.BonePosition().x, 4.0f);
}

TEST(Animator, ParametersReadBackAndIgnoreUnknownNamesAndKindsWithOneWarning) {
    Rig rig;
    AnimatorControllerParameter grip = Parameter("GripAmount", Type::Float);
    grip.defaultFloat = 0.25f;
    AnimatorControllerParameter open = Parameter("Open", Type::Bool);
    open.defaultBool = true;
    AnimatorControllerParameter step = Parameter("Step", Type::Int);
    step.defaultInt = 7;
    rig.Play(std::make_shared<const AnimatorController>(
        "parameters", std::vector{grip, open, step, Parameter("Jump", Type::Trigger)},
        std::vector{State("Idle", nullptr)}, std::vector<AnimatorStateTransition>{}));

    // Neither this list nor the defaults need a Step: the parameters are there once the controller
    // is assigned. The list keeps the controller's order.
    ASSERT_EQ(rig.animator.Parameters().size(), 4u);
    EXPECT_EQ(rig.animator.Parameters()[3].name, "Jump");
    EXPECT_EQ(rig.animator.Parameters()[3].type, Type::Trigger);
    EXPECT_FLOAT_EQ(rig.animator.GetFloat("GripAmount"), 0.25f);
    EXPECT_TRUE(rig.animator.GetBool("Open"));
    EXPECT_EQ(rig.animator.GetInteger("Step"), 7);

    rig.animator.SetFloat("GripAmount", 0.75f);
    rig.animator.SetBool("Open", false);
    rig.animator.SetInteger("Step", -2);
    EXPECT_FLOAT_EQ(rig.animator.GetFloat("GripAmount"), 0.75f);
    EXPECT_FALSE(rig.animator.GetBool("Open"));
    EXPECT_EQ(rig.animator.GetInteger("Step"), -2);

    // Wrong kind or unknown name: nothing changes; one warning per name, however often it is tried.
    for (int i = 0; i < 3; ++i) {
        rig.animator.SetBool("GripAmount", true);
        rig.animator.SetFloat("PinchAmount", 1);
    }
    EXPECT_FLOAT_EQ(rig.animator.GetFloat("GripAmount"), 0.75f);
    // Reading a float as a bool gives false, and reading an unknown name below gives 0. These
    // reads use names that have been warned about already, so they add no warning to the two
    // counted.
    EXPECT_FALSE(rig.animator.GetBool("GripAmount"));
    EXPECT_FLOAT_EQ(rig.animator.GetFloat("PinchAmount"), 0);
    EXPECT_EQ(rig.test.log().Count(LogLevel::Warning), 2);
    EXPECT_EQ(
        rig.test.log().Count(LogLevel::Warning, "Animator on 'Rig' has no float parameter 'PinchAmount'"), 1);

    // Enabling again starts afresh.
    rig.animator.SetEnabled(false);
    // Enabling again puts the parameters back to the controller's defaults, so the 0.75 set above
    // is lost and GripAmount is 0.25 once more.
    rig.animator.SetEnabled(true);
    EXPECT_FLOAT_EQ(rig.animator.GetFloat("GripAmount"), 0.25f);
}

TEST(Animator, TracesTriggersParameterChangesAndStatesEntered) {
    Rig rig;
    Trace& trace = rig.test.world().GetTrace();
    // Opened before the controller plays, so that entering the first state is recorded too.
    trace.OpenMemory();
    const AnimatorCondition go{0, AnimatorConditionMode::If, 0};
    rig.Play(std::make_shared<const AnimatorController>(
        "traced", std::vector{Parameter("Go", Type::Trigger), Parameter("Grip", Type::Float)},
        std::vector{State("A", HoldClip("Bone", {0, 0, 0}), {Transition(1, {go}, 0.25f)}),
                    State("B", HoldClip("Bone", {2, 0, 0}))},
        std::vector<AnimatorStateTransition>{}));
    rig.test.Step();
    rig.animator.SetTrigger("Go");
    // The controller has no such trigger, so this call must leave no event behind.
    rig.animator.SetTrigger("Nope");
    // A value written every frame is traced when it changes only.
    rig.animator.SetFloat("Grip", 0.5f);
    rig.animator.SetFloat("Grip", 0.5f);
    rig.animator.SetFloat("Grip", 0);
    // This frame only begins the 0.25 s fade, yet "state B" is expected in the trace: a state is
    // recorded when the move to it starts, not when the fade ends.
    rig.test.Step();
    trace.Close();
    std::vector<std::string> seen;
    for (const auto& event : trace.Events())
        if (event["event"] == "animator") {
            EXPECT_EQ(event["object"], "Rig");
            // State events carry no value, so it is added only where there is one. dump writes a
            // float as 0.0, which is why the list below does not say 0.
            seen.push_back(event["kind"].get<std::string>() + " " + event["name"].get<std::string>() +
                           (event.contains("value") ? " " + event["value"].dump() : ""));
        }
    // The second SetFloat with 0.5 is missing because it changed nothing, and the trigger being
    // used up by the transition is not an event of its own.
    EXPECT_EQ(seen, (std::vector<std::string>{"state A", "trigger Go true", "float Grip 0.5",
                                              "float Grip 0.0", "state B"}));
}

TEST(Animator, MissingPathsAreSkippedAndActiveTracksSwitchObjects) {
    Rig rig;
    GameObject& eyes = rig.test.CreateChild(rig.bone, "Eyes");
    AnimationTrack blink;
    blink.path = "Bone/Eyes";
    blink.property = AnimationProperty::Active;
    blink.times = {0.0f, 0.5f};
    blink.values = {PoseValue{}, PoseValue{}};
    // The eyes are off for the first half of the loop and on from the key at 0.5, since the second
    // value keeps the default active flag.
    blink.values[0].active = false;
    // The track for "Tail", which the rig does not have, comes first on purpose of the check:
    // skipping it must not stop the tracks after it.
    rig.Play(std::make_shared<const AnimatorController>(
        "blink", std::vector<AnimatorControllerParameter>{},
        std::vector{
            State("Idle",
                  std::make_shared<const AnimationClip>(
                      "blink", 1.0f, true,
                      std::vector{VectorTrack("Tail", AnimationProperty::Position, {{0, Vector3(9)}}), blink,
                                  VectorTrack("Bone", AnimationProperty::Scale, {{0, Vector3(2)}})}))},
        std::vector<AnimatorStateTransition>{}));
    rig.test.Step();
    EXPECT_FALSE(eyes.ActiveSelf());
    ExpectNear(rig.bone.GetTransform().LocalScale(), Vector3(2));
    // Five frames in all make 0.625 s, past the key at 0.5. The track must reach the object even
    // though it is inactive by then.
    rig.test.Step(4);
    EXPECT_TRUE(eyes.ActiveSelf());
}

TEST(Animator, BoneLookupReadsTheBoneMap) {
    Rig rig;
    GameObject& head = rig.test.CreateChild(rig.bone, "Head");
    rig.animator.head = &head.GetTransform();
    rig.animator.hips = &rig.bone.GetTransform();
    EXPECT_EQ(rig.animator.GetBoneTransform(HumanBodyBones::Head), &head.GetTransform());
    EXPECT_EQ(rig.animator.GetBoneTransform(HumanBodyBones::Hips), &rig.bone.GetTransform());
    // A bone that was not assigned gives null, so callers have to test the result.
    EXPECT_EQ(rig.animator.GetBoneTransform(HumanBodyBones::LeftFoot), nullptr);
    rig.test.world().Destroy(&head);
    // No Step lies between destroying the head and this lookup: the map stops giving out the
    // transform at once.
    EXPECT_EQ(rig.animator.GetBoneTransform(HumanBodyBones::Head), nullptr);
}

TEST(AnimationSystem, RunsEnabledAnimatorsOnlyAndSurvivesOneDisablingAnother) {
    Rig rig;
    AnimationSystem& system = rig.test.world().System<AnimationSystem>();
    // An enabled animator counts even without a controller.
    EXPECT_EQ(system.AnimatorCount(), 1u);

    // A second rig whose clip deactivates the first rig's object during the animation step.
    GameObject& other = rig.test.Create("Other");
    Animator& switcher = other.AddComponent<Animator>();
    AnimationTrack off;
    off.property = AnimationProperty::Active;
    off.times = {0.0f};
    off.values = {PoseValue{}};
    off.values[0].active = false;
    // The copy gets its own path below, while the template's path stays empty and would mean the
    // animated object itself.
    AnimationTrack offTrack = off;
    rig.Play(PingPong());
    // The switcher's tracks live below its own object; parent the first rig there to reach it.
    rig.root.GetTransform().SetParent(&other.GetTransform(), false);
    offTrack.path = "Rig";
    switcher.runtimeAnimatorController = std::make_shared<const AnimatorController>(
        "switch", std::vector<AnimatorControllerParameter>{},
        std::vector{
            State("Off", std::make_shared<const AnimationClip>("off", 1.0f, false, std::vector{offTrack}))},
        std::vector<AnimatorStateTransition>{});
    EXPECT_EQ(system.AnimatorCount(), 2u);
    // While the system goes through its animators, the switcher turns off the object of another
    // one, which changes the set of running animators during the pass. The second frame shows that
    // the system carries on afterwards.
    rig.test.Step(2);
    EXPECT_FALSE(rig.root.ActiveSelf());
    // An animator on an inactive object leaves the count although the component itself is still
    // enabled.
    EXPECT_EQ(system.AnimatorCount(), 1u);

    switcher.SetEnabled(false);
    EXPECT_EQ(system.AnimatorCount(), 0u);
    // The rig's animator was never disabled, only its object, so activating the object is enough
    // to bring it back.
    rig.root.SetActive(true);
    EXPECT_EQ(system.AnimatorCount(), 1u);
    // The count is read after a further frame, once the destroyed object has been dealt with.
    rig.test.world().Destroy(&rig.root);
    rig.test.Step();
    EXPECT_EQ(system.AnimatorCount(), 0u);
}

TEST(Animator, RootMotionCarriesTheObjectOnAcrossLoopsInItsOwnFacing) {
    auto walk = [](std::vector<AnimationTrack> tracks) {
        return std::make_shared<const AnimatorController>(
            "walk", std::vector<AnimatorControllerParameter>{},
            std::vector{
                State("Walk", std::make_shared<const AnimationClip>("walk", 1.0f, true, std::move(tracks)))},
            std::vector<AnimatorStateTransition>{});
    };
    // An empty path addresses the animated object itself. With root motion its track is applied as
    // movement from frame to frame; without it, as a fixed pose.
    const auto forward =
        VectorTrack("", AnimationProperty::Position, {{0.0f, Vector3(0)}, {1.0f, Vector3(0, 0, 1)}});
    const auto turn =
        RotationTrack("", {{0.0f, Vector3(0)}, {0.5f, Vector3(0, 45, 0)}, {1.0f, Vector3(0, 90, 0)}});

    {
        Rig rig;
        rig.root.GetTransform().SetLocalEulerAngles({0, 90, 0});
        rig.animator.applyRootMotion = true;
        rig.Play(walk({forward}));
        // The yaw of 90 degrees turns the clip's forward from z to x, so the distance adds up
        // along x. At each wrap the jump from 1 back to 0 must not count as a step backwards, or
        // the total would not reach 2.5.
        rig.test.Step(20); // 2.5 s: two and a half loops of one metre each
        ExpectNear(rig.root.GetTransform().LocalPosition(), {2.5f, 0, 0});
    }
    {
        Rig rig;
        rig.animator.applyRootMotion = true;
        rig.Play(walk({turn}));
        rig.test.Step(20);
        // A loop turns the object by 90 degrees, so two and a half loops give 2.5 * 90 = 225.
        EXPECT_NEAR(rig.root.GetTransform().LocalEulerAngles().y, 225.0f, 1e-2f);
    }
    {
        Rig rig; // without root motion the track simply poses the object
        rig.root.GetTransform().SetLocalEulerAngles({0, 90, 0});
        rig.Play(walk({forward}));
        rig.test.Step(20);
        // The time 2.5 wraps to 0.5, so z is 0.5. The value is written as it stands in the
        // parent's space, so the object's own yaw has no effect.
        ExpectNear(rig.root.GetTransform().LocalPosition(), {0, 0, 0.5f});
    }
}

TEST(Animator, BlendMotionsMoveThePoseTowardsTheirClipByAFloat) {
    Rig rig;
    AnimatorState pose = State("Pose", HoldClip("Bone", {0, 0, 0}));
    // The leading numbers are parameter indices: GripAmount moves the bone towards x = 2 and
    // PinchAmount bends it by 90 degrees about x.
    pose.blend = {{0, HoldClip("Bone", {2, 0, 0}), {}},
                  {1,
                   std::make_shared<const AnimationClip>(
                       "curl", 1.0f, true, std::vector{RotationTrack("Bone", {{0.0f, Vector3(90, 0, 0)}})}),
                   {}}};
    rig.Play(std::make_shared<const AnimatorController>(
        "hand", std::vector{Parameter("GripAmount", Type::Float), Parameter("PinchAmount", Type::Float)},
        std::vector{pose}, std::vector<AnimatorStateTransition>{}));
    // The float is the weight of the blend, limited to the range 0 to 1: 0.25 gives 0.25 * 2 =
    // 0.5, while 3 counts as 1 and -1 as 0.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.5f}, {1.0f, 2.0f}, {3.0f, 2.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const auto& [grip, x] : cases) {
        rig.animator.SetFloat("GripAmount", grip);
        rig.test.Step();
        ExpectNear(rig.BonePosition(), {x, 0, 0});
    }
    // GripAmount was left at -1, which weighs nothing, so the bend alone is at work: half of 90
    // degrees is 45.
    rig.animator.SetFloat("PinchAmount", 0.5f);
    rig.test.Step();
    EXPECT_NEAR(math::EulerAngles(rig.bone.GetTransform().LocalRotation()).x, 45.0f, 1e-3f);
    // The base clip has no rotation track for the bone, so nothing in it would straighten the bone
    // again. The animator itself must put back the rotation from before the blend.
    rig.animator.SetFloat("PinchAmount", 0);
    rig.test.Step();
    EXPECT_NEAR(std::abs(glm::dot(rig.bone.GetTransform().LocalRotation(), math::Identity())), 1.0f, 1e-6f)
        << "a weight back at 0 leaves the pose bent";
}

TEST(Animator, AStillPoseIsWrittenEveryFrameAndFollowsItsStateAndWeights) {
    // A still state's pose is sampled once while nothing it depends on changes, but it is still
    // written each frame, and a new weight or state takes effect at once.
    Rig rig;
    AnimatorState still =
        State("Still", HoldClip("Bone", {1, 0, 0}), {Transition(1, {{0, AnimatorConditionMode::If, 0}})});
    // Both clips hold one value, so the state counts as still, yet its pose depends on parameter
    // 1, "Amount". A kept pose has to be renewed when that weight changes.
    still.blend = {{1, HoldClip("Bone", {3, 0, 0}), {}}};
    rig.Play(std::make_shared<const AnimatorController>(
        "still-then-moving", std::vector{Parameter("Go", Type::Trigger), Parameter("Amount", Type::Float)},
        std::vector{still, State("Moving", std::make_shared<const AnimationClip>(
                                                "slide", 1.0f, true,
                                                std::vector{VectorTrack("Bone", AnimationProperty::Position,
                                                                        {{0.0f, Vector3(0)}, {1.0f, Vector3(8, 0, 0)}})}))},
        std::vector<AnimatorStateTransition>{}));
    // Two frames, so that the second can reuse the pose sampled in the first.
    rig.test.Step(2);
    ExpectNear(rig.BonePosition(), {1, 0, 0});
    rig.bone.GetTransform().SetLocalPosition({5, 5, 5});
    rig.test.Step();
    SCOPED_TRACE("a target moved by something else is put back");
    ExpectNear(rig.BonePosition(), {1, 0, 0});
    rig.animator.SetFloat("Amount", 0.5f);
    rig.test.Step();
    // At a weight of 0.5 the bone stands midway between x = 1 and x = 3.
    ExpectNear(rig.BonePosition(), {2, 0, 0});
    rig.animator.SetTrigger("Go");
    rig.test.Step();
    EXPECT_TRUE(rig.animator.IsInState("Moving"));
    // The state was entered in this frame at time 0. The next frame adds 0.125 s at 8 units a
    // second, a move of 1, which is well above the 0.5 asked for below.
    const Vector3 first = rig.BonePosition();
    rig.test.Step();
    EXPECT_GT(glm::length(rig.BonePosition() - first), 0.5f) << "a moving state is sampled every frame";
}

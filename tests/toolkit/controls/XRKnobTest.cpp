/*
 * Turns a knob with scripted hands and checks the dial's yaw, the value between the stops, the
 * twist of the latest frame and the calls of the value hook. The knob adds up the hand's rotation
 * from frame to frame, so a test sets a rotation, steps once and compares, and a further step with
 * a still hand gives a twist of zero. Limits, default and the dial's placed rotation have to be
 * set before the first step, in which the knob computes and reports its start. The last test plays
 * one series of motions on a plain and on a moved rig and compares the readings.
 */
#include "toolkit/controls/XRKnob.h"

#include "engine/physics/BoxCollider.h"
#include "toolkit/controls/ControlRig.h"
#include "toolkit/controls/ScriptedHand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::ScriptedHand;
using bl::testing::TestWorld;

namespace {

// The dial is a child of the object that carries the knob, so its yaw is read in the knob's frame
// and placedYaw can differ from the angle the knob itself adds.
struct KnobRig {
    GameObject& object;
    Transform& dial;
    XRKnob& knob;

    KnobRig(TestWorld& w, float defaultValue, float placedYaw = 0.0f)
        : object(w.Create("Knob")), dial(w.CreateChild(object, "Dial").GetTransform()),
          knob(AddKnob(object)) {
        // The placed yaw must be on the dial before the first step, because the start angle is
        // added on top of it.
        dial.SetLocalRotation(math::Euler(0, placedYaw, 0));
        knob.knobTransform = &dial;
        knob.defaultValue = defaultValue;
    }
    static XRKnob& AddKnob(GameObject& object) {
        object.AddComponent<BoxCollider>().size = Vector3(0.2f);
        return object.AddComponent<XRKnob>();
    }
};

/// The value that puts a default-limited knob at `degrees` at start.
float DefaultFor(float degrees) {
    // Maps -90..90 degrees to 0..1, so 0 gives 0.5 and 80 gives 170 / 180, about 0.944. The tests
    // also use it the other way round, as the value expected at a given yaw.
    return (degrees + 90.0f) / 180.0f;
}

// Compared as rotations so that 270 and -90 count as equal; the Euler angle appears only in the
// message and may read as either.
void ExpectYaw(const Transform& dial, float degrees) {
    EXPECT_LT(math::Angle(dial.LocalRotation(), math::Euler(0, degrees, 0)), 0.01f)
        << "yaw " << dial.LocalEulerAngles().y << ", expected " << degrees;
}

} // namespace

// The start angle is minimum + default * (maximum - minimum), with the default held to 0..1. It is
// added to the placed yaw and the sum is held between the stops, while the value keeps to the
// start angle.
TEST(XRKnob, StartTurnsOnTopOfThePlacedRotationAndReportsTheStartAngle) {
    struct Case {
        float minimum, maximum, defaultValue, placedYaw;
        float yaw, value;
    };
    // For example, placed at 20 with default 0.5 the start angle is 0, so the dial stands at 20
    // but the value is 0.5 and not 110 / 180. With both limits at 0 the value would be 0 / 0, so a
    // plain 0 is expected.
    const Case cases[] = {
        {-90, 90, 0.5f, 0, 0, 0.5f},     {-90, 90, 0.0f, 0, -90, 0.0f}, {-90, 90, 1.0f, 0, 90, 1.0f},
        {-90, 90, 0.5f, 20, 20, 0.5f},   // the value comes from the start angle alone
        {-90, 90, 0.5f, 270, -90, 0.5f}, // a yaw of 270 reads as -90, inside the range
        {-90, 90, 0.5f, 120, 90, 0.5f},  // placed past the stop: held at it
        {-90, 90, 2.0f, 0, 90, 1.0f},    // default clamped to 0..1
        {0, 0, 0.5f, 0, 0, 0.0f},        // no range reports 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "limits " << c.minimum << ".." << c.maximum << ", default "
                                          << c.defaultValue << ", placed " << c.placedYaw);
        TestWorld w;
        KnobRig rig(w, c.defaultValue, c.placedYaw);
        rig.knob.minimum = c.minimum;
        rig.knob.maximum = c.maximum;
        // Attached before the first step, or the single call made at start would be missed. The
        // second step shows that an untouched knob does not report again.
        HookRecorder<float> hook(rig.knob.OnValueChange);
        w.Step(2);
        ExpectYaw(rig.dial, c.yaw);
        EXPECT_NEAR(rig.knob.Value(), c.value, 1e-5f);
        ASSERT_EQ(hook.Count(), 1);
        EXPECT_FLOAT_EQ(hook.Last(), rig.knob.Value());
        EXPECT_FLOAT_EQ(rig.knob.Angle(), 0.0f);
    }
}

TEST(XRKnob, TurnsByTheHandsTwistBetweenTheStops) {
    struct Case {
        float startDegrees;
        Quaternion twist;
        float angle, yaw;
    };
    // The angle is the hand's unclamped twist, the yaw is where the dial ends up: from 80 a twist
    // of 30 still reads as 30, but the dial goes to 90 and not to 110.
    const Case cases[] = {
        {0, math::Euler(0, 30, 0), 30, 30},    // about the knob's up: same sense
        {0, math::Euler(0, -30, 0), -30, -30}, //
        {0, math::Euler(30, 0, 0), 30, 30},    // the whole angle counts; at right angles to up: positive
        {0, math::Euler(-30, 0, 0), 30, 30},   //
        {80, math::Euler(0, 30, 0), 30, 90},   // stops at the maximum
        {-80, math::Euler(0, -30, 0), -30, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.startDegrees << ", angle " << c.angle);
        TestWorld w;
        KnobRig rig(w, DefaultFor(c.startDegrees));
        HookRecorder<float> hook(rig.knob.OnValueChange);
        ScriptedHand hand(w, InputDevice::RightHand, {0, 0.1f, 0});
        w.Step();
        hand.Grip(true);
        w.Step();
        ASSERT_TRUE(rig.knob.IsSelected());
        // The grab only takes the reference rotation; the dial must not turn in that frame.
        ExpectYaw(rig.dial, c.startDegrees);

        hand.TurnTo(c.twist);
        w.Step();
        EXPECT_NEAR(rig.knob.Angle(), c.angle, 1e-3f);
        ExpectYaw(rig.dial, c.yaw);
        EXPECT_NEAR(rig.knob.Value(), DefaultFor(c.yaw), 1e-4f);
        EXPECT_FLOAT_EQ(hook.Last(), rig.knob.Value());

        // Only the next frame's twist counts: held still, the knob stays and still reports.
        const int raised = hook.Count();
        w.Step(2);
        EXPECT_NEAR(rig.knob.Angle(), 0.0f, 1e-3f);
        ExpectYaw(rig.dial, c.yaw);
        EXPECT_EQ(hook.Count(), raised + 2);
    }
}

TEST(XRKnob, StopsKeepNoMemory) {
    TestWorld w;
    KnobRig rig(w, DefaultFor(80));
    ScriptedHand hand(w, InputDevice::RightHand, {0, 0.1f, 0});
    w.Step();
    hand.Grip(true);
    w.Step();
    // 80 + 30 would be 110; the dial is held at 90 and the surplus of 20 is dropped.
    hand.TurnTo(math::Euler(0, 30, 0));
    w.Step();
    ExpectYaw(rig.dial, 90);
    EXPECT_FLOAT_EQ(rig.knob.Value(), 1.0f);
    // 90 - 10 = 80 at once. If the surplus were remembered, the knob would be at 110 - 10 = 100
    // and still sit at the stop.
    hand.TurnTo(math::Euler(0, 20, 0)); // back 10 degrees
    w.Step();
    ExpectYaw(rig.dial, 80);
    EXPECT_NEAR(rig.knob.Value(), DefaultFor(80), 1e-4f);
}

TEST(XRKnob, AfterAnyReleaseTheKnobWaitsForANewGrab) {
    TestWorld w;
    KnobRig rig(w, 0.5f);
    rig.knob.selectMode = InteractableSelectMode::Multiple;
    ScriptedHand left(w, InputDevice::LeftHand, {0.02f, 0.1f, 0});
    ScriptedHand right(w, InputDevice::RightHand, {-0.02f, 0.1f, 0});
    w.Step();
    left.Grip(true);
    w.Step();
    right.Grip(true);
    w.Step();
    // Following the left hand would give 40, adding both hands 20; -20 shows that only the latest
    // grab counts.
    left.TurnTo(math::Euler(0, 40, 0)); // not the followed hand
    right.TurnTo(math::Euler(0, -20, 0));
    w.Step();
    ExpectYaw(rig.dial, -20);

    left.Grip(false);
    w.Step();
    ASSERT_TRUE(rig.knob.IsSelected());
    // A recorder attached this late counts from zero, so it shows that the hand still holding the
    // knob causes no calls.
    HookRecorder<float> hook(rig.knob.OnValueChange);
    right.TurnTo(math::Euler(0, 30, 0));
    w.Step(2);
    ExpectYaw(rig.dial, -20);
    EXPECT_EQ(hook.Count(), 0);

    right.Grip(false);
    w.Step();
    right.Grip(true);
    w.Step();
    // The new grab took 30 as its reference, so this is a twist of 20 and -20 + 20 = 0. The 50
    // degrees turned while nobody was followed must not be caught up.
    right.TurnTo(math::Euler(0, 50, 0));
    w.Step();
    ExpectYaw(rig.dial, 0);
}

TEST(XRKnob, NonFiniteHandPoseWhileHeldKeepsTheAngleAndTheValue) {
    for (const bl::testing::NonFinitePose& pose : bl::testing::NonFinitePoses()) {
        SCOPED_TRACE(pose.name);
        TestWorld w;
        KnobRig rig(w, 0.5f);
        HookRecorder<float> hook(rig.knob.OnValueChange);
        ScriptedHand hand(w, InputDevice::RightHand, {0, 0.1f, 0});
        w.Step();
        hand.Grip(true);
        w.Step();
        hand.TurnTo(math::Euler(0, 30, 0));
        w.Step();
        const float before = rig.knob.Value();
        ASSERT_NEAR(before, DefaultFor(30), 1e-4f);

        // Taking the count here gives one call for each of the three glitched frames. The value is
        // compared exactly, so even a small drift fails.
        hand.Glitch(pose);
        const int raised = hook.Count();
        w.Step(3);
        ASSERT_TRUE(rig.knob.IsSelected());
        EXPECT_EQ(rig.knob.Value(), before);
        EXPECT_EQ(hook.Count(), raised + 3) << "still reported every processed frame";
        EXPECT_EQ(hook.Last(), before);
        EXPECT_TRUE(std::isfinite(rig.knob.Angle()));
        ExpectYaw(rig.dial, 30);

        // Back from the glitch the twist is measured from the last rotation that was a number.
        hand.Recover();
        w.Step();
        ExpectYaw(rig.dial, 30);
        // 20 degrees on from the rotation of 30 held before the glitch; a reference spoilt by the
        // bad pose would show up here as a wrong or non-finite yaw.
        hand.TurnTo(math::Euler(0, 50, 0));
        w.Step();
        ExpectYaw(rig.dial, 50);
        EXPECT_NEAR(rig.knob.Value(), DefaultFor(50), 1e-4f);
    }
}

TEST(XRKnob, OnAMovedTiltedAndScaledRigReadsAsOnAnIdentityRig) {
    struct Motion {
        Quaternion hand; // the hand's rotation in the knob's frame
        bool grip;
    };
    // Each entry is one frame, and the twist is the step from the entry before it: starting at 45,
    // the turn to 30 gives 75 and the return to 10 gives 55. Grip changes fall in the same frame
    // as a hand motion, so order matters.
    const Motion motions[] = {
        {math::Identity(), false},        {math::Identity(), true},
        {math::Euler(0, 30, 0), true},   // twist about the knob's up
        {math::Euler(0, 10, 0), true},   // and back
        {math::Euler(0, 10, 25), true},  // about another axis: only the sign comes from up
        {math::Euler(0, -40, 25), true}, //
        {math::Euler(0, 60, 0), true},   //
        {math::Euler(0, 60, 0), false},  //
        {math::Euler(0, 0, 0), true},    // a new grab measures from here
        {math::Euler(-20, -35, 0), true},
    };
    struct Reading {
        float value, angle;
        Quaternion dial; // in the knob's frame
    };
    // Plays the motions in a world of its own, so the two runs share no state, and returns one
    // reading per motion.
    auto play = [&](bool moved) {
        TestWorld w;
        bl::testing::ControlRig rig(w, moved);
        Transform& dial = w.CreateChild(rig.control, "Dial").GetTransform();
        auto& knob = rig.control.AddComponent<XRKnob>();
        knob.knobTransform = &dial;
        knob.defaultValue = DefaultFor(45);
        w.Step();
        std::vector<Reading> readings;
        for (const Motion& motion : motions) {
            rig.HandAt({0, 0.05f, 0}, motion.hand);
            rig.Grip(motion.grip);
            w.Step();
            // This has to be an EXPECT: a failing ASSERT returns without a value, which does not
            // compile in a lambda that returns readings.
            EXPECT_EQ(knob.IsSelected(), motion.grip);
            readings.push_back({knob.Value(), knob.Angle(), dial.LocalRotation()});
        }
        return readings;
    };
    const std::vector<Reading> identity = play(false);
    const std::vector<Reading> moved = play(true);
    ASSERT_EQ(moved.size(), identity.size());
    // The tolerances agree with each other: 1e-4 of the value over a 180 degree range is 0.018
    // degrees, close to the 0.02 allowed for the dial.
    for (std::size_t i = 0; i < identity.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(moved[i].value, identity[i].value, 1e-4f);
        EXPECT_NEAR(moved[i].angle, identity[i].angle, 1e-2f);
        EXPECT_LT(math::Angle(moved[i].dial, identity[i].dial), 0.02f);
    }
    // The identity run itself is what the knob should do, so the comparison means something.
    EXPECT_NEAR(identity[2].value, DefaultFor(75), 1e-4f);
    EXPECT_NEAR(identity[3].value, DefaultFor(55), 1e-4f);
    EXPECT_GT(std::abs(identity[4].angle), 5.0f);
    EXPECT_GT(std::abs(identity[5].angle), 5.0f);
    EXPECT_NEAR(identity[7].value, identity[6].value, 1e-6f) << "released: nothing turns";
    // 0.05 of the range is 9 degrees, so the second grab must really have turned the knob.
    EXPECT_GT(std::abs(identity[9].value - identity[8].value), 0.05f);
}

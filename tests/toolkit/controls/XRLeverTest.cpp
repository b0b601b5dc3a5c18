/*
 * Pulls a lever with scripted hands and checks where its handle points, its on or off value and
 * the calls of its two hooks. While held, the handle aims at the followed hand and the value stays
 * put; on release the hand's side of the lever decides the value, the handle snaps to that end and
 * the matching hook is raised. The rig attaches its recorders before the first step, so the call
 * made at start is counted too. Most checks are written in the lever's own space and turned into
 * world space for the comparison, since a lever may stand at a yaw.
 */
#include "toolkit/controls/XRLever.h"

#include "engine/physics/BoxCollider.h"
#include "toolkit/controls/ControlRig.h"
#include "toolkit/controls/ScriptedHand.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::ScriptedHand;
using bl::testing::TestWorld;

namespace {

// Members initialise in declaration order, so the lever has to stand above the two recorders that
// attach to its hooks.
struct LeverRig {
    GameObject& object;
    Transform& handle;
    XRLever& lever;
    HookRecorder<> activated;
    HookRecorder<> deactivated;

    LeverRig(TestWorld& w, bool defaultValue = false, float yaw = 0.0f)
        : object(w.Create("Lever")), handle(w.CreateChild(object, "Handle").GetTransform()),
          lever(AddLever(object)), activated(lever.OnLeverActivate), deactivated(lever.OnLeverDeactivate) {
        object.GetTransform().SetRotation(math::Euler(0, yaw, 0));
        lever.handle = &handle;
        lever.defaultValue = defaultValue;
    }
    static XRLever& AddLever(GameObject& object) {
        object.AddComponent<BoxCollider>().size = Vector3(0.4f);
        return object.AddComponent<XRLever>();
    }
    /// A point given in the lever's local space, in world space.
    Vector3 World(const Vector3& local) const { return object.GetTransform().TransformPoint(local); }
};

// Uses the length of the difference, so one tolerance covers the whole vector; a NaN component
// makes that length NaN and the check fails.
void ExpectDirection(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(glm::length(actual - expected), 0.0f, 1e-4f)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

} // namespace

// Start counts as a change of state: a lever that starts off raises the deactivate hook although
// it was never on. Two steps with a count of one show that this happens once.
TEST(XRLever, StartSnapsToTheDefaultAndRaisesItsHook) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        TestWorld w;
        LeverRig rig(w, on);
        w.Step(2);
        EXPECT_EQ(rig.lever.Value(), on);
        EXPECT_EQ(rig.activated.count, on ? 1 : 0);
        EXPECT_EQ(rig.deactivated.count, on ? 0 : 1);
        ExpectDirection(rig.handle.Forward(), on ? Vector3(0, 0, 1) : Vector3(0, 0, -1));
    }
}

TEST(XRLever, ReleaseSideDecidesTheValueAndRaisesTheHookEachTime) {
    struct Case {
        float yaw;      // of the lever
        float releaseZ; // local z of the hand at release
        bool on;
    };
    // On needs a local z above zero, so a release exactly in the middle gives off. At yaw 90 the
    // lever's z lies along the world x axis, which catches a test of the world z.
    const Case cases[] = {
        {0, 0.1f, true}, {0, 0.0f, false}, {0, -0.1f, false}, {90, 0.1f, true}, {90, -0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw << ", release z " << c.releaseZ);
        TestWorld w;
        // Starts in the opposite state, so the first release changes the value and the second one
        // repeats it. The hook must be raised both times.
        LeverRig rig(w, !c.on, c.yaw);
        ScriptedHand hand(w, InputDevice::RightHand, rig.World({0, 0.1f, 0}));
        w.Step();
        // Start has already raised one of the hooks, so the counts below are taken relative to
        // this.
        const int activatedAtStart = rig.activated.count;
        const int deactivatedAtStart = rig.deactivated.count;
        for (int release = 1; release <= 2; ++release) {
            const bool before = rig.lever.Value();
            // Brings the hand back over the lever before it grips again, as the last round left it
            // at the release point.
            hand.MoveTo(rig.World({0, 0.1f, 0}));
            hand.Grip(true);
            w.Step();
            ASSERT_TRUE(rig.lever.IsSelected());
            hand.MoveTo(rig.World({0, 0.1f, c.releaseZ}));
            w.Step(2);
            EXPECT_EQ(rig.lever.Value(), before) << "the value changes only on release";
            hand.Grip(false);
            w.Step();
            EXPECT_EQ(rig.lever.Value(), c.on);
            EXPECT_EQ(rig.activated.count - activatedAtStart, c.on ? release : 0);
            EXPECT_EQ(rig.deactivated.count - deactivatedAtStart, c.on ? 0 : release);
            const Vector3 forward = rig.object.GetTransform().Forward();
            ExpectDirection(rig.handle.Forward(), c.on ? forward : -forward);
        }
    }
}

// The aim is the hand's offset with x dropped and y held to 0..1 m, then normalised.
TEST(XRLever, HeldHandleAimsAtTheHandWithinItsPlaneAndNeverBelowIt) {
    struct Case {
        Vector3 handOffset; // from the handle, lever space
        Vector3 forward;    // of the handle, lever space
    };
    // (0.3, 0.2, 0.2) becomes (0, 0.2, 0.2), halfway up. (0, -0.3, 0.2) becomes (0, 0, 0.2), flat
    // forward. (0, 2, 1) becomes (0, 1, 1), where without the clamp the handle would stand
    // steeper, along (0, 2, 1).
    const Case cases[] = {
        {{0.3f, 0.2f, 0.2f}, glm::normalize(Vector3(0, 1, 1))}, // sideways part dropped
        {{0, -0.3f, 0.2f}, {0, 0, 1}},                          // below: along the plane
        {{0, -0.3f, -0.2f}, {0, 0, -1}},                        //
        {{0, 2.0f, 1.0f}, glm::normalize(Vector3(0, 1, 1))},    // up part clamped at 1 m
        {{0, 0.2f, -0.2f}, glm::normalize(Vector3(0, 1, -1))},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset (" << c.handOffset.x << ", " << c.handOffset.y << ", "
                                          << c.handOffset.z << ")");
        TestWorld w;
        LeverRig rig(w, false, 30.0f);
        ScriptedHand hand(w, InputDevice::RightHand, rig.World({0, 0.1f, 0}));
        w.Step();
        hand.Grip(true);
        w.Step();
        hand.MoveTo(rig.World(c.handOffset));
        w.Step();
        ASSERT_TRUE(rig.lever.IsSelected());
        ExpectDirection(rig.handle.Forward(), rig.object.GetTransform().TransformDirection(c.forward));
        // Several of these hands are in front of the lever, yet the value stays off because
        // nothing has been released.
        EXPECT_FALSE(rig.lever.Value());
    }
}

TEST(XRLever, AfterAnyReleaseTheHandleWaitsForANewGrab) {
    TestWorld w;
    LeverRig rig(w);
    rig.lever.selectMode = InteractableSelectMode::Multiple;
    ScriptedHand left(w, InputDevice::LeftHand, {0, 0.1f, 0});
    ScriptedHand right(w, InputDevice::RightHand, {0, 0.1f, 0});
    w.Step();
    left.Grip(true);
    w.Step();
    right.Grip(true);
    w.Step();
    // The left hand would aim the handle forwards and the right one backwards, so the direction
    // shows which of them is followed.
    left.MoveTo({0, 0.1f, 0.3f}); // not the followed hand
    right.MoveTo({0, 0.3f, -0.3f});
    w.Step();
    ExpectDirection(rig.handle.Forward(), glm::normalize(Vector3(0, 1, -1)));

    left.Grip(false);
    w.Step();
    ASSERT_TRUE(rig.lever.IsSelected()) << "still held by the right hand";
    // The hand that lets go decides, even though it was not the followed one: its z of 0.3 turns
    // the lever on, while the right hand is behind at -0.3.
    EXPECT_TRUE(rig.lever.Value()) << "the released hand was in front";
    // Were the right hand still followed, the handle would leave its snapped position and aim
    // backwards.
    right.MoveTo({0, 0.3f, -0.1f});
    w.Step(2);
    ExpectDirection(rig.handle.Forward(), Vector3(0, 0, 1));
    EXPECT_TRUE(rig.lever.Value());
}

TEST(XRLever, AimsTheEngineNormalisesToNothingKeepTheLastAim) {
    struct Case {
        Vector3 handOffset; // from the handle, lever space
        Vector3 forward;    // of the handle afterwards, lever space
    };
    // The aim set by the first move to (0, 0.2, 0.2), which the tiny offsets must leave in place.
    const Vector3 kept = glm::normalize(Vector3(0, 1, 1));
    // The cut-off applies to the length after the sideways and downward parts are gone: (0, 5e-6,
    // -5e-6) is about 7.1e-6 long and keeps the aim, and (0.3, -0.2, 1e-6) shrinks to 1e-6
    // although the hand is far away.
    const Case cases[] = {
        {{0, 0, 1e-6f}, kept},        // within the cut-off of 1e-5: no direction
        {{0, 0, -1e-6f}, kept},       //
        {{0, 1e-6f, 0}, kept},        //
        {{0, 5e-6f, -5e-6f}, kept},   //
        {{0.3f, -0.2f, 1e-6f}, kept}, // sideways and downwards parts dropped first
        {{0, 0, 5e-5f}, {0, 0, 1}},   // past the cut-off: aimed
        {{0, 0, -5e-5f}, {0, 0, -1}}, //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset (" << c.handOffset.x << ", " << c.handOffset.y << ", "
                                          << c.handOffset.z << ")");
        TestWorld w;
        LeverRig rig(w, false, 30.0f);
        ScriptedHand hand(w, InputDevice::RightHand, rig.World({0, 0.1f, 0}));
        w.Step();
        hand.Grip(true);
        w.Step();
        // Gives the handle an aim that differs from both snapped ends, so a kept aim cannot be
        // mistaken for a reset one.
        hand.MoveTo(rig.World({0, 0.2f, 0.2f}));
        w.Step();
        hand.MoveTo(rig.World(c.handOffset));
        // The second frame checks that a kept aim also stays put when the same tiny offset comes
        // again.
        w.Step(2);
        ASSERT_TRUE(rig.lever.IsSelected());
        ExpectDirection(rig.handle.Forward(), rig.object.GetTransform().TransformDirection(c.forward));
    }
}

TEST(XRLever, NonFiniteHandPoseWhileHeldKeepsTheAimAndTheValue) {
    for (const bl::testing::NonFinitePose& pose : bl::testing::NonFinitePoses()) {
        SCOPED_TRACE(pose.name);
        TestWorld w;
        LeverRig rig(w, false, 30.0f);
        ScriptedHand hand(w, InputDevice::RightHand, rig.World({0, 0.1f, 0}));
        w.Step();
        hand.Grip(true);
        w.Step();
        hand.MoveTo(rig.World({0, 0.2f, 0.2f}));
        w.Step();
        const Vector3 aim = rig.handle.Forward();

        hand.Glitch(pose);
        w.Step(3);
        ASSERT_TRUE(rig.lever.IsSelected());
        ExpectDirection(rig.handle.Forward(), aim);
        // Let go during the glitch: a hand position that is not a number leaves the value as it
        // was; a bad rotation alone does not matter, the hand is in front.
        hand.Grip(false);
        w.Step();
        // A pose holds a position only if it spoils the position. Without one the hand is still
        // known to be at z = 0.2, so the release turns the lever on; otherwise the earlier off
        // remains.
        const bool on = !pose.position.has_value();
        EXPECT_EQ(rig.lever.Value(), on);
        const Vector3 forward = rig.object.GetTransform().Forward();
        // The handle snaps in both cases, to the end that fits the value, and does not stay at the
        // aim it had during the glitch.
        ExpectDirection(rig.handle.Forward(), on ? forward : -forward);

        hand.Recover();
        hand.Grip(true);
        w.Step();
        // The new grab aims behind the lever, away from the old aim, so this passes only if
        // following works again.
        hand.MoveTo(rig.World({0, 0.2f, -0.2f}));
        w.Step();
        ExpectDirection(rig.handle.Forward(),
                        rig.object.GetTransform().TransformDirection(glm::normalize(Vector3(0, 1, -1))));
    }
}

TEST(XRLever, OnAMovedTiltedAndScaledRigReadsAsOnAnIdentityRig) {
    struct Motion {
        Vector3 hand; // in the lever's frame
        bool grip;
    };
    // Entries are single frames, with hand and grip changed together. Entry 6 releases at z =
    // -0.05 straight after a frame at z = +0.05 and must give off, so the release has to use the
    // hand's position in its own frame.
    const Motion motions[] = {
        {{0, 0.05f, 0}, false},       {{0, 0.05f, 0}, true},     {{0, 0.2f, 0.2f}, true},
        {{0.1f, 0.1f, -0.15f}, true}, {{0, -0.1f, 0.15f}, true}, {{-0.1f, 0.3f, 0.05f}, true},
        {{0, 0.1f, -0.05f}, false},   {{0, 0.05f, 0}, true},     {{0.05f, 0.15f, 0.1f}, true},
        {{0, 0.1f, 0.05f}, false},
    };
    // The aim is stored in the lever's frame, as world directions of a tilted and an upright rig
    // could not be compared. The hook counts are running totals, so a call in the wrong frame
    // shows as well.
    struct Reading {
        Vector3 aim; // the handle's forward in the lever's frame
        bool value;
        int activated, deactivated;
    };
    // Each call builds its own world and recorders, so the totals of both runs start from zero.
    auto play = [&](bool moved) {
        TestWorld w;
        bl::testing::ControlRig rig(w, moved);
        Transform& handle = w.CreateChild(rig.control, "Handle").GetTransform();
        auto& lever = rig.control.AddComponent<XRLever>();
        lever.handle = &handle;
        HookRecorder<> activated(lever.OnLeverActivate);
        HookRecorder<> deactivated(lever.OnLeverDeactivate);
        w.Step();
        std::vector<Reading> readings;
        for (const Motion& motion : motions) {
            rig.HandAt(motion.hand);
            rig.Grip(motion.grip);
            w.Step();
            // Not an ASSERT, whose bare return does not compile in a lambda that returns a vector.
            EXPECT_EQ(lever.IsSelected(), motion.grip);
            readings.push_back({lever.GetTransform().InverseTransformDirection(handle.Forward()),
                                lever.Value(), activated.count, deactivated.count});
        }
        return readings;
    };
    const std::vector<Reading> identity = play(false);
    const std::vector<Reading> moved = play(true);
    ASSERT_EQ(moved.size(), identity.size());
    for (std::size_t i = 0; i < identity.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectDirection(moved[i].aim, identity[i].aim);
        EXPECT_EQ(moved[i].value, identity[i].value);
        EXPECT_EQ(moved[i].activated, identity[i].activated);
        EXPECT_EQ(moved[i].deactivated, identity[i].deactivated);
    }
    // The identity run itself is what the lever should do, so the comparison means something.
    ExpectDirection(identity[2].aim, glm::normalize(Vector3(0, 1, 1)));
    // The hand is at (0, -0.1, 0.15) here; the downward part is cut, which leaves straight
    // forward.
    ExpectDirection(identity[4].aim, Vector3(0, 0, 1));
    EXPECT_FALSE(identity[6].value);
    // The last release is at z = 0.05, in front, so the lever ends on after the off of entry 6.
    // Both results occur in one run.
    EXPECT_TRUE(identity[9].value);
}

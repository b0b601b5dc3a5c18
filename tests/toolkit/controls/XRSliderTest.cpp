/*
 * Drags a slider's handle along a straight track with scripted hands and checks the value, the
 * handle's position and the calls of the value hook. A grab remembers the value and the hand's
 * place, and later frames add the hand's motion along the track, divided by the track's length,
 * and hold the sum to 0..1. The tests place the hand on the track, step once so the slider starts,
 * grip and step to select, then move and step to read the result. The track runs along world x, so
 * expected positions follow from two constants.
 */
#include "toolkit/controls/XRSlider.h"

#include "engine/physics/BoxCollider.h"
#include "toolkit/controls/ScriptedHand.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::ScriptedHand;
using bl::testing::TestWorld;

namespace {

// A 0.4 m track along world x, from x = -0.2 (value 0) to x = 0.2 (value 1).
constexpr float TrackStart = -0.2f;
constexpr float TrackLength = 0.4f;

// Members initialise in declaration order: the object comes first because its children, the two
// track ends and the handle, are created from it.
struct SliderRig {
    GameObject& object;
    Transform& start;
    Transform& end;
    Transform& handle;
    XRSlider& slider;

    SliderRig(TestWorld& w, float defaultValue)
        : object(w.Create("Slider")),
          start(w.CreateChild(object, "Start", {TrackStart, 0, 0}).GetTransform()),
          end(w.CreateChild(object, "End", {TrackStart + TrackLength, 0, 0}).GetTransform()),
          handle(w.CreateChild(object, "Handle").GetTransform()), slider(AddSlider(object)) {
        slider.handle = &handle;
        slider.start = &start;
        slider.end = &end;
        slider.defaultValue = defaultValue;
    }

    static XRSlider& AddSlider(GameObject& object) {
        // The box is longer than the 0.4 m track, so the hand has some room beyond the travel of
        // the handle.
        object.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.1f, 0.1f);
        return object.AddComponent<XRSlider>();
    }
    /// World point of the track at a value.
    Vector3 TrackPoint(float value) const { return {TrackStart + TrackLength * value, 0, 0}; }
};

// The limit of 1e-5 m is 2.5e-5 of the value on this track; what names the check in the message,
// since one test calls this several times.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(glm::length(actual - expected), 0.0f, 1e-5f)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

} // namespace

// The new value is 0.3 plus the motion along x over 0.4, held to 0..1.
TEST(XRSlider, PullIsRelativeToTheGrabAndMeasuredAlongTheTrack) {
    struct Case {
        Vector3 handMotion;
        float expected;
    };
    // 0.1 m gives 0.3 + 0.25 = 0.55 and 0.2 m gives 0.3 + 0.5 = 0.8. Going back 0.2 m would give
    // -0.2 and stops at 0. The y and z parts are at right angles to the track and add nothing.
    const Case cases[] = {
        {{0.2f, 0, 0}, 0.8f},         // grabbed at 0.3: half the track further
        {{0.4f, 0, 0}, 1.0f},         // a full track further clamps at the end
        {{1.0f, 0, 0}, 1.0f},         // far past the end
        {{-0.2f, 0, 0}, 0.0f},        // back past the start clamps at the start
        {{0.1f, 0, 0}, 0.55f},        //
        {{0, 0.3f, 0.2f}, 0.3f},      // across the track only: no change
        {{0.1f, 0.3f, -0.2f}, 0.55f}, // only the part along the track counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "motion (" << c.handMotion.x << ", " << c.handMotion.y << ", "
                                          << c.handMotion.z << ")");
        TestWorld w;
        SliderRig rig(w, 0.3f);
        HookRecorder<float> hook(rig.slider.OnValueChange);
        ScriptedHand hand(w, InputDevice::RightHand, rig.TrackPoint(0.3f));
        w.Step();
        ExpectNear(rig.handle.Position(), rig.TrackPoint(0.3f), "handle placed at start");
        hand.Grip(true);
        w.Step();
        ASSERT_TRUE(rig.slider.IsSelected());
        EXPECT_FLOAT_EQ(rig.slider.Value(), 0.3f) << "grabbing never makes the handle jump";

        // The hand moves only after the grab has been processed, so the whole motion counts from
        // the grab point.
        hand.MoveBy(c.handMotion);
        w.Step();
        EXPECT_NEAR(rig.slider.Value(), c.expected, 1e-5f);
        EXPECT_FLOAT_EQ(hook.Last(), rig.slider.Value());
        ExpectNear(rig.handle.Position(), rig.TrackPoint(c.expected), "handle on the track");
    }
}

TEST(XRSlider, HookRaisedAtStartAndEveryGrabbedFrameButNotOnRelease) {
    TestWorld w;
    SliderRig rig(w, 0.3f);
    HookRecorder<float> hook(rig.slider.OnValueChange);
    ScriptedHand hand(w, InputDevice::RightHand, rig.TrackPoint(0.3f));
    w.Step(3);
    ASSERT_EQ(hook.Count(), 1) << "once at start, though nobody touched it";
    EXPECT_FLOAT_EQ(hook.Last(), 0.3f);

    hand.Grip(true);
    w.Step(4); // held still
    EXPECT_EQ(hook.Count(), 5) << "every grabbed frame, changed or not";
    for (float value : hook.values)
        EXPECT_FLOAT_EQ(value, 0.3f);

    hand.MoveBy({0.2f, 0, 0});
    w.Step();
    // The moved frame has raised the sixth call. The three frames after this one must add none, so
    // a listener hears of the last value while the slider is held and not at release.
    hand.Grip(false);
    w.Step(3);
    EXPECT_EQ(hook.Count(), 6) << "release raises nothing";
    EXPECT_FLOAT_EQ(rig.slider.Value(), 0.8f) << "the value stays where the hand left it";
    ExpectNear(rig.handle.Position(), rig.TrackPoint(0.8f), "the handle does not snap");

    // Moving the track while free leaves the handle alone until a value is applied.
    rig.end.SetPosition({0.6f, 0, 0});
    // The track now runs from -0.2 to 0.6, where a value of 0.8 would lie at x = 0.44. TrackPoint
    // still uses the old constants and gives 0.12, the place the handle must keep.
    w.Step();
    ExpectNear(rig.handle.Position(), rig.TrackPoint(0.8f), "free handle after the track moved");

    // The next grab continues from where the last one left the slider.
    hand.Grip(true);
    w.Step();
    // The length is read anew: -0.4 / 0.8 = -0.5, so 0.8 falls to 0.3. With the old length of 0.4
    // it would drop to 0.
    hand.MoveBy({-0.4f, 0, 0}); // half of the 0.8 m track now
    w.Step();
    EXPECT_NEAR(rig.slider.Value(), 0.3f, 1e-5f);
}

TEST(XRSlider, DefaultValueOutsideTheRangeIsReportedUnchangedWithTheHandleAtTheNearerEnd) {
    struct Case {
        float defaultValue;
        float handleAt;
    };
    // A default of 1.5 is kept and reported as 1.5, while the handle is placed as for 1, at x =
    // 0.2. The limits of 0..1 apply to the handle here and not to the value.
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}}) {
        SCOPED_TRACE(c.defaultValue);
        TestWorld w;
        SliderRig rig(w, c.defaultValue);
        HookRecorder<float> hook(rig.slider.OnValueChange);
        w.Step();
        EXPECT_FLOAT_EQ(rig.slider.Value(), c.defaultValue);
        ASSERT_EQ(hook.Count(), 1);
        EXPECT_FLOAT_EQ(hook.Last(), c.defaultValue);
        ExpectNear(rig.handle.Position(), rig.TrackPoint(c.handleAt), "handle");
    }
}

TEST(XRSlider, TrackOfNoLengthKeepsTheValueWhileGrabbed) {
    TestWorld w;
    SliderRig rig(w, 0.3f);
    // With both ends in one place the track has no direction, and dividing by its length would
    // give infinity or NaN.
    rig.end.SetPosition(rig.start.Position());
    HookRecorder<float> hook(rig.slider.OnValueChange);
    ScriptedHand hand(w, InputDevice::RightHand, rig.TrackPoint(0.0f));
    w.Step();
    hand.Grip(true);
    w.Step();
    hand.MoveBy({0.2f, 0, 0});
    w.Step();
    EXPECT_FLOAT_EQ(rig.slider.Value(), 0.3f);
    // NaN would reach listeners through the hook, so the reported value is checked as well as the
    // stored one.
    EXPECT_FALSE(std::isnan(hook.Last()));
    ExpectNear(rig.handle.Position(), rig.start.Position(), "handle");
}

TEST(XRSlider, FollowsTheLatestHandAndWaitsForANewGrabAfterAnyRelease) {
    TestWorld w;
    SliderRig rig(w, 0.5f);
    rig.slider.selectMode = InteractableSelectMode::Multiple;
    ScriptedHand left(w, InputDevice::LeftHand, rig.TrackPoint(0.5f));
    ScriptedHand right(w, InputDevice::RightHand, rig.TrackPoint(0.5f));
    w.Step();
    left.Grip(true);
    w.Step();
    right.Grip(true);
    w.Step();
    ASSERT_EQ(rig.slider.InteractorsSelecting().size(), 2u);

    // From 0.5 the left hand alone would give 0.75 and the right one gives 0.25; a mix of both
    // would leave 0.5.
    left.MoveBy({0.1f, 0, 0}); // not the followed hand
    right.MoveBy({-0.1f, 0, 0});
    w.Step();
    EXPECT_NEAR(rig.slider.Value(), 0.25f, 1e-5f) << "the right hand grabbed last";

    left.Grip(false);
    w.Step();
    ASSERT_TRUE(rig.slider.IsSelected()) << "still selected by the right hand";
    // Attached after the release, so a count of zero means that no frame was reported while the
    // right hand was holding but not followed.
    HookRecorder<float> hook(rig.slider.OnValueChange);
    const Vector3 handleBefore = rig.handle.Position();
    // Would push the value from 0.25 to its end at 1 if the right hand were still followed.
    right.MoveBy({0.3f, 0, 0});
    w.Step(3);
    EXPECT_NEAR(rig.slider.Value(), 0.25f, 1e-5f);
    ExpectNear(rig.handle.Position(), handleBefore, "handle while following nobody");
    EXPECT_EQ(hook.Count(), 0);

    right.Grip(false);
    w.Step();
    right.Grip(true);
    w.Step();
    // The new grab starts at the kept 0.25 and adds 0.1 / 0.4, which gives 0.5. The 0.3 m moved in
    // between is not made up for.
    right.MoveBy({0.1f, 0, 0});
    w.Step();
    EXPECT_NEAR(rig.slider.Value(), 0.5f, 1e-5f) << "a new grab follows again";
}

TEST(XRSlider, NonFiniteHandPoseWhileHeldKeepsTheValue) {
    for (const bl::testing::NonFinitePose& pose : bl::testing::NonFinitePoses()) {
        SCOPED_TRACE(pose.name);
        TestWorld w;
        SliderRig rig(w, 0.3f);
        HookRecorder<float> hook(rig.slider.OnValueChange);
        ScriptedHand hand(w, InputDevice::RightHand, rig.TrackPoint(0.3f));
        w.Step();
        hand.Grip(true);
        w.Step();
        hand.MoveBy({0.1f, 0, 0});
        w.Step();
        const float before = rig.slider.Value();
        ASSERT_NEAR(before, 0.55f, 1e-4f);

        // Three frames run with the bad pose while the slider stays selected. The comparisons with
        // before are exact, and as NaN equals nothing, a NaN value would fail them too.
        hand.Glitch(pose);
        w.Step(3);
        ASSERT_TRUE(rig.slider.IsSelected());
        EXPECT_EQ(rig.slider.Value(), before);
        EXPECT_EQ(hook.Last(), before);
        ExpectNear(rig.handle.Position(), rig.TrackPoint(before), "handle");

        hand.Recover();
        w.Step();
        // A further 0.1 m adds 0.25 to 0.55. The result of 0.8 shows that neither the value nor
        // the reference for the motion was lost in the glitch.
        hand.MoveBy({0.1f, 0, 0});
        w.Step();
        EXPECT_NEAR(rig.slider.Value(), 0.8f, 1e-4f) << "the hand works the slider again";
    }
}

/*
 * Pushes a button's cap with scripted interactors and checks the cap's height, the pressed state
 * and the number of raises. A push is measured from the interactor's height when its hover began,
 * so the pushing tests first step with it at a starting height and only then move it down. The
 * travel is 0.1 m, and the button counts as pressed once the cap is more than 0.05 m below its
 * rest. The last test replaces the touching hand with an interactor that cannot lose its target.
 */
#include "toolkit/controls/XRButton.h"

#include "engine/physics/BoxCollider.h"
#include "engine/xr/XRInteractionManager.h"
#include "toolkit/controls/ScriptedHand.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::ScriptedHand;
using bl::testing::TestWorld;

namespace {

/// Well away from the button: no touch.
const Vector3 Away(0, 1.0f, 0);

// A button with its cap and a counter on each hook. The members are initialised in declaration
// order, so the counters must stay below `button`, whose hooks they subscribe to. The hooks hold
// the counters' addresses, so a rig must not be copied.
struct ButtonRig {
    GameObject& object;
    Transform& cap;
    XRButton& button;
    HookRecorder<> pressed;
    HookRecorder<> released;

    explicit ButtonRig(TestWorld& w, float capHeight = 0.0f)
        : object(w.Create("Button")), cap(w.CreateChild(object, "Cap", {0, capHeight, 0}).GetTransform()),
          button(AddButton(object)), pressed(button.OnPress), released(button.OnRelease) {
        // Must be set before the first step, by the end of which the cap's height has been taken
        // as its rest.
        button.buttonTransform = &cap;
    }
    static XRButton& AddButton(GameObject& object) {
        // Tall enough that a hand pushing through the whole travel and beyond still touches it.
        object.AddComponent<BoxCollider>().size = Vector3(0.2f, 0.6f, 0.2f);
        return object.AddComponent<XRButton>();
    }
};

} // namespace

TEST(XRButton, PressedPastTheMiddleOfTheTravel) {
    struct Case {
        float push; // downwards from where the hover began, metres
        bool pressed;
        float capHeight;
    };
    // The touch box reaches 0.3 m below the button's centre, so even the 0.25 m push still hovers,
    // and the cap is stopped by its travel and not by a lost touch.
    const Case cases[] = {
        {0.05f, false, -0.05f},  // exactly the middle: not yet
        {0.051f, true, -0.051f}, //
        {0.1f, true, -0.1f},     //
        {0.25f, true, -0.1f},    // deeper than the travel: the cap stops at the bottom
        {-0.1f, false, 0.0f},    // lifted above the start: the cap stays at rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.push);
        TestWorld w;
        ButtonRig rig(w);
        ScriptedHand hand(w, InputDevice::RightHand, Away);
        // With the hand still away, this frame lets the button start before any hover begins.
        w.Step();
        // The hover begins at y = 0, which makes this height the zero of the push.
        hand.MoveTo({0, 0, 0});
        w.Step();
        ASSERT_TRUE(rig.button.IsHovered());
        hand.MoveTo({0, -c.push, 0});
        w.Step();
        ASSERT_TRUE(rig.button.IsHovered());
        EXPECT_EQ(rig.button.IsPressed(), c.pressed);
        EXPECT_EQ(rig.pressed.count, c.pressed ? 1 : 0);
        EXPECT_EQ(rig.released.count, 0);
        EXPECT_FLOAT_EQ(rig.cap.LocalPosition().y, c.capHeight);
    }
}

TEST(XRButton, ComingBackToTheMiddleReleasesAndEachCrossingRaisesOnce) {
    TestWorld w;
    ButtonRig rig(w, 0.02f);
    ScriptedHand hand(w, InputDevice::RightHand, Away);
    w.Step();
    EXPECT_FLOAT_EQ(rig.button.MaxHeight(), 0.02f) << "the cap's placement is its rest";
    EXPECT_FLOAT_EQ(rig.button.MinHeight(), 0.02f - 0.1f);
    // The hover begins with the hand at 0.1 while the cap rests at 0.02, so only the hand's
    // movement can explain the cap's height. The middle of the travel is at -0.03: 0.07 down puts
    // the cap at -0.05, which presses, and 0.03 down puts it at -0.01, which releases.
    hand.MoveTo({0, 0.1f, 0});
    w.Step();
    hand.MoveTo({0, 0.1f - 0.07f, 0});
    w.Step(3);
    EXPECT_TRUE(rig.button.IsPressed());
    EXPECT_EQ(rig.pressed.count, 1) << "raised on the crossing only";
    hand.MoveTo({0, 0.1f - 0.03f, 0});
    w.Step(3);
    EXPECT_FALSE(rig.button.IsPressed());
    EXPECT_EQ(rig.released.count, 1);
    hand.MoveTo({0, 0.1f - 0.08f, 0});
    w.Step();
    EXPECT_EQ(rig.pressed.count, 2);
}

TEST(XRButton, HoverEndingReturnsTheCapAndReleasesOnlyWhenPressed) {
    // 0.08 passes the 0.05 m middle and 0.02 does not, so the hover ends once from a pressed
    // button and once from a cap that is lowered but not pressed. The cap must return in both
    // cases, but a release without a press would be wrong.
    for (float push : {0.08f, 0.02f}) {
        SCOPED_TRACE(push);
        const bool wasPressed = push > 0.05f;
        TestWorld w;
        ButtonRig rig(w);
        ScriptedHand hand(w, InputDevice::RightHand, Away);
        w.Step();
        hand.MoveTo({0, 0, 0});
        w.Step();
        hand.MoveTo({0, -push, 0});
        w.Step();
        ASSERT_EQ(rig.button.IsPressed(), wasPressed);
        hand.MoveTo(Away);
        w.Step(2);
        EXPECT_FALSE(rig.button.IsHovered());
        EXPECT_FALSE(rig.button.IsPressed());
        EXPECT_FLOAT_EQ(rig.cap.LocalPosition().y, 0.0f);
        EXPECT_EQ(rig.released.count, wasPressed ? 1 : 0);
    }
}

TEST(XRButton, RefusesSelection) {
    TestWorld w;
    ButtonRig rig(w);
    ScriptedHand hand(w, InputDevice::RightHand, {0, 0, 0});
    w.Step();
    hand.Grip(true);
    w.Step(2);
    ASSERT_TRUE(rig.button.IsHovered());
    EXPECT_FALSE(rig.button.IsSelected());
    // The grip above goes through the normal interaction, while this asks the manager directly, so
    // the refusal cannot be put down to the hand never trying.
    rig.button.RegisteredManager()->SelectEnter(hand.Interactor(), rig.button);
    EXPECT_FALSE(rig.button.IsSelected());
}

TEST(XRButton, TouchOnTheFirstFrameKeepsTheRestHeight) {
    TestWorld w;
    ButtonRig rig(w, 0.05f);
    ScriptedHand hand(w, InputDevice::RightHand, {0, 0.05f, 0});
    w.Step(); // the hover begins before the button's start
    EXPECT_FLOAT_EQ(rig.cap.LocalPosition().y, 0.05f);
    EXPECT_FLOAT_EQ(rig.button.MaxHeight(), 0.05f);
    // The cap goes from 0.05 to -0.01, just below the middle at 0, so the push works from the rest
    // height even though the hover came before the start.
    hand.MoveTo({0, 0.05f - 0.06f, 0});
    w.Step();
    EXPECT_TRUE(rig.button.IsPressed());
}

TEST(XRButton, AfterAnyHoverEndsTheCapWaitsForANewHover) {
    TestWorld w;
    ButtonRig rig(w);
    ScriptedHand left(w, InputDevice::LeftHand, Away);
    ScriptedHand right(w, InputDevice::RightHand, Away + Vector3(0.5f, 0, 0));
    w.Step();
    left.MoveTo({0.05f, 0, 0});
    w.Step();
    right.MoveTo({-0.05f, 0, 0});
    w.Step();
    ASSERT_EQ(rig.button.InteractorsHovering().size(), 2u);
    // The left hand stays at y = 0 and pushes nothing, so the press can only come from the right
    // hand.
    right.MoveTo({-0.05f, -0.08f, 0});
    w.Step();
    EXPECT_TRUE(rig.button.IsPressed()) << "the right hand hovered last";

    // The left hand is not the one pushing, yet its leaving ends the push: the cap goes back to
    // rest and the release is raised while the right hand is still down.
    left.MoveTo(Away);
    w.Step();
    ASSERT_TRUE(rig.button.IsHovered()) << "still hovered by the right hand";
    EXPECT_FLOAT_EQ(rig.cap.LocalPosition().y, 0.0f);
    EXPECT_EQ(rig.released.count, 1);
    // Going deeper does not resume the push, since the right hand's hover never ended and so
    // cannot begin anew.
    right.MoveTo({-0.05f, -0.1f, 0});
    w.Step(2);
    EXPECT_FLOAT_EQ(rig.cap.LocalPosition().y, 0.0f);
    EXPECT_EQ(rig.pressed.count, 1);
}

namespace {
/// An interactor that keeps hovering its target wherever it is, as a pointing one does: a
/// touching hand would lose the button with a pose that is not a number, this one keeps pushing.
struct StickyPusher : XRBaseInteractor {
    // Unset until a test assigns it, and while it is unset the interactor offers no targets and
    // hovers nothing.
    Ref<XRBaseInteractable> target;
    void GetValidTargets(std::vector<XRBaseInteractable*>& targets) override {
        if (XRBaseInteractable* t = target.Get())
            targets.push_back(t);
    }
};
} // namespace

TEST(XRButton, NonFiniteHandPoseWhilePushingLeavesTheCapAtANumber) {
    for (const bl::testing::NonFinitePose& pose : bl::testing::NonFinitePoses()) {
        SCOPED_TRACE(pose.name);
        TestWorld w;
        ButtonRig rig(w);
        GameObject& pusherObject = w.Create("Pusher", Away);
        auto& pusher = pusherObject.AddComponent<StickyPusher>();
        w.Step();
        pusherObject.GetTransform().SetPosition({0, 0, 0});
        // Assigned only once the pusher is at y = 0, so that the hover begins there and the push
        // is measured from that height.
        pusher.target = &rig.button;
        w.Step();
        ASSERT_TRUE(rig.button.IsHovered());
        // Short of the 0.05 m middle, so the cap is lowered but not pressed, and a press during
        // the next frames could only come from the bad pose.
        pusherObject.GetTransform().SetPosition({0, -0.03f, 0});
        w.Step();
        const float before = rig.cap.LocalPosition().y;
        ASSERT_NEAR(before, -0.03f, 1e-5f);

        // A part the pose leaves unset keeps its present value, so only the part that is not a
        // number changes.
        pusherObject.GetTransform().SetPositionAndRotation(pose.position.value_or(Vector3(0, -0.03f, 0)),
                                                           pose.rotation.value_or(math::Identity()));
        w.Step(3);
        ASSERT_TRUE(rig.button.IsHovered());
        EXPECT_EQ(rig.cap.LocalPosition().y, before) << "the cap stays where it was";
        EXPECT_FALSE(rig.button.IsPressed());
        EXPECT_EQ(rig.pressed.count, 0);

        // The cap's -0.09 is still measured from the hover's start at y = 0, which shows that the
        // bad pose did not disturb that reference.
        pusherObject.GetTransform().SetPositionAndRotation({0, -0.09f, 0}, math::Identity());
        w.Step();
        EXPECT_NEAR(rig.cap.LocalPosition().y, -0.09f, 1e-5f);
        EXPECT_TRUE(rig.button.IsPressed()) << "the push goes on once the pose is a number again";
    }
}

/*
 * Plays scripted hand positions and grip values into a simulated rig and compares the resulting
 * selection with what the hand's trigger mode calls for. Setting an input only prepares the next
 * frame; Step lets the hand and the manager act on it, so the order of inputs and Steps is what
 * each test is about. Selections requested by code, a hand that lost its object, presses shorter
 * than a frame and haptics are covered too. Each mode gets a rig of its own, so no press carries
 * over into the next case.
 */
#include "engine/xr/XRBaseInputInteractor.h"

#include "XrTestRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

namespace {
// 0.05 from the centre of a ball at z 0.5, which is close enough to touch it.
const Vector3 Touching(0, 1, 0.45f);
const Vector3 Away(5, 1, 0);
} // namespace

TEST(XRBaseInputInteractor, TriggerModesTurnTheSelectInputIntoSelection) {
    struct Frame {
        float grip;
        bool touch;
        bool selected;
    };
    struct Case {
        InputTriggerType mode;
        std::vector<Frame> frames;
    };
    // StateChange wants the press itself to happen at the ball: closing the hand away from it and
    // then moving in (frames 0 and 1) takes nothing, and only the new press in frame 3 does.
    // Toggle drops on the second press, whereas Sticky waits for the release after it, so its
    // frame 2 still holds and frame 3 lets go.
    const Case cases[] = {
        {InputTriggerType::State, {{1, false, false}, {1, true, true}, {1, true, true}, {0, true, false}}},
        {InputTriggerType::StateChange,
         {{1, false, false},
          {1, true, false},
          {0, true, false},
          {1, true, true},
          {1, true, true},
          {0, true, false}}},
        {InputTriggerType::Toggle,
         {{1, true, true},
          {0, true, true},
          {0, true, true},
          {1, true, false},
          {0, true, false},
          {1, true, true}}},
        {InputTriggerType::Sticky, {{1, true, true}, {0, true, true}, {1, true, true}, {0, true, false}}},
    };
    for (const Case& c : cases) {
        XrTestRig rig;
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
        rig.right->selectActionTrigger = c.mode;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& frame = c.frames[i];
            // A held ball follows the hand, so "away" only matters before it is taken.
            rig.SetHand(InputDevice::RightHand, frame.touch ? Touching : Away);
            rig.Grip(InputDevice::RightHand, frame.grip);
            rig.Step();
            EXPECT_EQ(ball.IsSelected(), frame.selected)
                << "mode " << static_cast<int>(c.mode) << " frame " << i;
        }
    }
}

TEST(XRBaseInputInteractor, ARequestedSelectionLastsUntilTheNextReleaseInStateChangeMode) {
    for (InputTriggerType mode : {InputTriggerType::State, InputTriggerType::StateChange}) {
        XrTestRig rig;
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 3, 3));
        rig.right->selectActionTrigger = mode;
        rig.manager->SelectEnter(*rig.right, ball);
        ASSERT_TRUE(ball.IsSelectedBy(*rig.right));
        // The grip is open in these frames. State goes by the input as it is now and drops the
        // ball, while StateChange has seen no release yet and keeps it.
        rig.Step(3);
        const bool kept = mode == InputTriggerType::StateChange;
        EXPECT_EQ(ball.IsSelected(), kept) << static_cast<int>(mode);
        // StateChange needs a press first, so that there is a release to end the selection.
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        EXPECT_EQ(ball.IsSelected(), kept);
        rig.Grip(InputDevice::RightHand, 0.0f);
        rig.Step();
        EXPECT_FALSE(ball.IsSelected());
    }
}

TEST(XRBaseInputInteractor, AHandThatLostItsObjectWaitsForARelease) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    rig.SetHand(InputDevice::LeftHand, Touching);
    rig.Grip(InputDevice::LeftHand, 1.0f);
    rig.Step();
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.55f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    ASSERT_TRUE(ball.IsSelectedBy(*rig.right));
    // The left hand still grips and still touches the ball: it must not snatch it back.
    rig.Step(5);
    EXPECT_TRUE(ball.IsSelectedBy(*rig.right));
    EXPECT_FALSE(ball.IsSelectedBy(*rig.left));
    // Once released, a new grip takes it over again.
    rig.Grip(InputDevice::LeftHand, 0.0f);
    // The open hand gets a frame of its own, so that the next grip is a new press.
    rig.Step();
    rig.Grip(InputDevice::LeftHand, 1.0f);
    rig.Step();
    EXPECT_TRUE(ball.IsSelectedBy(*rig.left));
}

TEST(XRBaseInputInteractor, AGripThatCameAndWentWithinOneFrameCountsAsAPress) {
    // Toggle mode: each short grip takes or lets go of the ball. State mode: the ball is held for
    // the one frame the grip shows, then let go.
    struct Case {
        InputTriggerType mode;
        bool selectedAfterFirst;
        bool selectedAfterSecond;
    };
    const Case cases[] = {{InputTriggerType::Toggle, true, false}, {InputTriggerType::State, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        XrTestRig rig;
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
        rig.right->selectActionTrigger = c.mode;
        rig.SetHand(InputDevice::RightHand, Touching);
        rig.Step();
        // Both values are set before the Step, so the grip is back at 0 when the frame runs; the
        // press has to be remembered from the change in between.
        auto shortGrip = [&] {
            rig.Grip(InputDevice::RightHand, 1.0f);
            rig.Grip(InputDevice::RightHand, 0.0f);
            rig.Step();
            EXPECT_TRUE(rig.right->IsSelectInputPressed()) << "the press shows for its frame";
            rig.Step();
            EXPECT_FALSE(rig.right->IsSelectInputPressed());
        };
        shortGrip();
        EXPECT_EQ(ball.IsSelectedBy(*rig.right), c.selectedAfterFirst);
        shortGrip();
        EXPECT_EQ(ball.IsSelectedBy(*rig.right), c.selectedAfterSecond);
    }
}

TEST(XRBaseInputInteractor, HapticImpulsesGoToItsHand) {
    XrTestRig rig;
    EXPECT_TRUE(rig.left->SendHapticImpulse(0.6f, 0.25f));
    auto impulse = rig.inputSystem().LastHapticImpulse(InputDevice::LeftHand);
    ASSERT_TRUE(impulse);
    EXPECT_EQ(impulse->amplitude, 0.6f);
    EXPECT_EQ(impulse->duration, 0.25f);
    EXPECT_FALSE(rig.inputSystem().LastHapticImpulse(InputDevice::RightHand));
    // Handedness is looked at when the impulse is sent: without a side the call returns false and
    // records nothing, so the count below stays at 1.
    rig.right->handedness = Handedness::None;
    EXPECT_FALSE(rig.right->SendHapticImpulse(1.0f, 1.0f));
    EXPECT_EQ(rig.inputSystem().HapticImpulses().size(), 1u);
}

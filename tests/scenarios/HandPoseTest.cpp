// Both hands of the gameplay scene's rig close their fingers with the controllers' grip and
// pinch, through the scene's own wiring.
#include "ScenarioRun.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "game/VRHandAnimator.h"

using namespace bl;
using bl::testing::ScenarioRun;

TEST(HandPoseScenario, BothHandsOfTheRoomCloseWithGripAndPinch) {
    ScenarioRun run;
    run.options.scene = "EscapeRoom";
    run.options.frames = 30;
    struct Seen {
        float leftGrip = 0, leftPinch = 0, rightGrip = 0, rightPinch = 0;
        float leftCurl = 0, rightCurl = 0;
        bool found = false;
    } seen;
    Quaternion leftOpen{1, 0, 0, 0}, rightOpen{1, 0, 0, 0};
    int frame = 0;
    ASSERT_EQ(run.Run([&](World& world) {
        // Counted before the early returns, so it numbers the callback's calls even when a hand is
        // not found.
        ++frame;
        GameObject* left = world.Find("Player/Camera Offset/Left Hand");
        GameObject* right = world.Find("Player/Camera Offset/Right Hand");
        if (!left || !right)
            return;
        Transform* leftFinger = left->GetTransform().Find("Hand Model/Hand/Palm/Index1");
        Transform* rightFinger = right->GetTransform().Find("Hand Model/Hand/Palm/Index1");
        if (!leftFinger || !rightFinger)
            return;
        // The open pose is read before the controls are set, so the curls below are measured from
        // fingers at rest. Each hand gets a different control, which lets the checks for 0 catch a
        // grip read as a pinch or one hand's input reaching the other.
        if (frame == 3) {
            leftOpen = leftFinger->LocalRotation();
            rightOpen = rightFinger->LocalRotation();
            ScriptedInputSource& input = world.System<InputSystem>().Scripted();
            input.SetControl(InputDevice::LeftHand, InputControl::Grip, 1.0f);
            input.SetControl(InputDevice::RightHand, InputControl::Trigger, 1.0f);
        }
        const auto* leftHand = left->GetComponent<VRHandAnimator>();
        const auto* rightHand = right->GetComponent<VRHandAnimator>();
        if (!leftHand || !rightHand)
            return;
        // Overwritten on each call that gets this far, so the checks see the last such frame,
        // after the fingers have had time to move. On frame 3 itself both curls compare a rotation
        // with itself.
        seen = {leftHand->CurrentGrip(),
                leftHand->CurrentPinch(),
                rightHand->CurrentGrip(),
                rightHand->CurrentPinch(),
                math::Angle(leftFinger->LocalRotation(), leftOpen),
                math::Angle(rightFinger->LocalRotation(), rightOpen),
                true};
    }),
              0);
    // Stays false if a hand, its index finger or its animator was missing on every frame; the
    // zeros in the other fields would then mean nothing, so the test stops here.
    ASSERT_TRUE(seen.found) << "both hands carry a hand model and a hand animator";
    EXPECT_FLOAT_EQ(seen.leftGrip, 1.0f);
    EXPECT_FLOAT_EQ(seen.leftPinch, 0.0f);
    EXPECT_FLOAT_EQ(seen.rightGrip, 0.0f);
    EXPECT_FLOAT_EQ(seen.rightPinch, 1.0f);
    EXPECT_GT(seen.leftCurl, 30.0f) << "the left index finger closed with the grip";
    EXPECT_GT(seen.rightCurl, 10.0f) << "the right index finger closed with the pinch";
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // logged messages.
    EXPECT_EQ(run.Logs("warning"), std::vector<std::string>{});
    EXPECT_EQ(run.Logs("error"), std::vector<std::string>{});
}

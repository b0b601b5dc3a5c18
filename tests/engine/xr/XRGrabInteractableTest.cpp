/*
 * Checks what a grab does to an object from pick-up to release: where it sits on the hand, how its
 * body behaves while held, and what it gets back when let go. Most tests put the hand 0.05 from
 * the ball, close the grip and Step to pick it up, then open the grip and Step to release it.
 * Transform and body are read after the Step that should have changed them, except where disabling
 * must act at once.
 */
#include "engine/xr/XRGrabInteractable.h"

#include "XrTestRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

namespace {
// Measures the straight-line distance, not each axis by itself, and a distance equal to the
// tolerance already fails.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
} // namespace

TEST(XRGrabInteractable, FollowsTheHandWithItsAttachPointAndIsKinematicWhileHeld) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    // The handle sits 0.1 along the ball's z axis, so with the handle on the hand the ball's
    // centre ends up 0.1 behind it.
    GameObject& handle = rig.test.CreateChild(ball.GetGameObject(), "Handle", Vector3(0, 0, 0.1f));
    ball.attachTransform = &handle.GetTransform();
    Rigidbody& body = *ball.GetRigidbody();
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    ASSERT_TRUE(ball.IsGrabbed());
    EXPECT_TRUE(body.IsKinematic());
    ExpectNear(handle.GetTransform().Position(), Vector3(0, 1, 0.45f), 1e-4f, "attach point on the hand");

    // The rig turns the hand 90 degrees and moves it; the attach point stays on the hand.
    rig.input().SetPose(InputDevice::RightHand, Vector3(0.3f, 1.2f, 0.4f), math::Euler(0, 90, 0));
    rig.Step();
    ExpectNear(handle.GetTransform().Position(), Vector3(0.3f, 1.2f, 0.4f), 1e-4f,
               "attach point after the move");
    // Turned 90 degrees about y, the handle's offset (0, 0, 0.1) becomes (0.1, 0, 0), so the ball
    // is at 0.3 - 0.1 = 0.2 on x.
    ExpectNear(ball.GetTransform().Position(), Vector3(0.2f, 1.2f, 0.4f), 1e-4f, "ball behind its handle");

    rig.Grip(InputDevice::RightHand, 0.0f);
    rig.Step();
    EXPECT_FALSE(ball.IsGrabbed());
    EXPECT_FALSE(body.IsKinematic());
}

TEST(XRGrabInteractable, ReleaseThrowsWithTheHandsVelocity) {
    for (bool throwOnDetach : {true, false}) {
        XrTestRig rig;
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
        ball.throwOnDetach = throwOnDetach;
        Vector3 hand(0, 1, 0.45f);
        rig.SetHand(InputDevice::RightHand, hand);
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        const Vector3 velocity(1.5f, 0.0f, -0.5f); // metres per second
        for (int frame = 0; frame < 12; ++frame) {
            // A step of velocity times frame time makes the hand's speed equal to velocity,
            // whatever the frame time is.
            hand += velocity * rig.test.frameTime;
            rig.SetHand(InputDevice::RightHand, hand);
            rig.Step();
        }
        // The hand stands still in the release frame, so the throw has to come from its movement
        // in the frames before.
        rig.Grip(InputDevice::RightHand, 0.0f);
        rig.Step();
        Vector3 thrown = ball.GetRigidbody()->LinearVelocity();
        ExpectNear(thrown, throwOnDetach ? velocity : Vector3(0.0f), 0.05f, "velocity after release");
    }
}

TEST(XRGrabInteractable, RestoresTheParentItHadWhenPickedUp) {
    for (bool retain : {true, false}) {
        XrTestRig rig;
        GameObject& shelf = rig.test.Create("Shelf", Vector3(0, 1, 0));
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
        ball.GetTransform().SetParent(&shelf.GetTransform(), true);
        ball.retainTransformParent = retain;
        GameObject& drawer = rig.test.Create("Drawer");
        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        ball.GetTransform().SetParent(&drawer.GetTransform(), true); // something re-parents it while held
        rig.Grip(InputDevice::RightHand, 0.0f);
        rig.Step();
        // What is restored is the parent at pick-up, the shelf; without retaining, the change made
        // while held stands.
        EXPECT_EQ(ball.GetTransform().Parent(), retain ? &shelf.GetTransform() : &drawer.GetTransform());
    }
}

TEST(XRGrabInteractable, KeepsTheFreeFlagsThatSelectListenersSet) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    Rigidbody& body = *ball.GetRigidbody();
    body.SetKinematic(true); // stored in a drawer, say
    // Starts true, so that the check fails if the exit listener never runs or still sees the held
    // state.
    bool kinematicSeenOnExit = true;
    ball.selectEntered.Add([&](const SelectEnterEventArgs&) { body.SetKinematic(false); });
    ball.selectExited.Add([&](const SelectExitEventArgs&) { kinematicSeenOnExit = body.IsKinematic(); });
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    // The listener's false does not loosen the body while it is held. It becomes the value to
    // restore on release, in place of the true from before the grab.
    EXPECT_TRUE(body.IsKinematic()); // held
    rig.Grip(InputDevice::RightHand, 0.0f);
    rig.Step();
    EXPECT_FALSE(body.IsKinematic());
    EXPECT_FALSE(kinematicSeenOnExit);
}

TEST(XRGrabInteractable, ADisabledGrabCannotBePickedUpAndDisablingDropsIt) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    ball.SetEnabled(false);
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step(2);
    EXPECT_FALSE(ball.IsSelected());
    ball.SetEnabled(true);
    rig.Grip(InputDevice::RightHand, 0.0f);
    rig.Step();
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    ASSERT_TRUE(ball.IsGrabbed());
    ball.SetEnabled(false);
    // There is no Step in between: disabling drops the ball at once and gives the body its free
    // state back.
    EXPECT_FALSE(ball.IsGrabbed());
    EXPECT_FALSE(ball.GetRigidbody()->IsKinematic());
}

// Only a held item is processed each phase: it follows the hand from its grab to its release, and
// again from its next grab; lying free, it stays where it is.
TEST(XRGrabInteractable, FollowsOnlyWhileHeldAcrossGrabs) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    // Gravity would move the free ball and hide whether it still follows the hand.
    ball.GetRigidbody()->SetUseGravity(false);
    for (int grab = 0; grab < 2; ++grab) {
        SCOPED_TRACE(grab == 0 ? "first grab" : "second grab");
        const Vector3 at = ball.GetTransform().Position();
        // The hand closes at the ball's centre, so the ball's position can be compared with the
        // hand's directly.
        rig.SetHand(InputDevice::RightHand, at);
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        ASSERT_TRUE(ball.IsGrabbed());
        const Vector3 moved = at + Vector3(0.1f, 0.05f, 0);
        rig.input().SetPose(InputDevice::RightHand, moved, Quaternion(1, 0, 0, 0));
        rig.Step();
        ExpectNear(ball.GetTransform().Position(), moved, 1e-4f, "held, it follows");

        rig.Grip(InputDevice::RightHand, 0.0f);
        rig.Step();
        ASSERT_FALSE(ball.IsGrabbed());
        // A release can throw the ball with the hand's velocity. With that cleared, only a ball
        // still tied to the hand would move in the Steps below.
        ball.GetRigidbody()->SetLinearVelocity(Vector3(0));
        const Vector3 dropped = ball.GetTransform().Position();
        rig.input().SetPose(InputDevice::RightHand, dropped + Vector3(0, 0.3f, 0), Quaternion(1, 0, 0, 0));
        rig.Step(3);
        ExpectNear(ball.GetTransform().Position(), dropped, 1e-4f, "free, it stays");
    }
}

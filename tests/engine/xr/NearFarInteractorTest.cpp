/*
 * Checks how one interactor chooses between targets at the hand and targets along its ray. The rig
 * places a hand at (0, 1, 0) looking along +z; each test then adds balls or a wall and steps the
 * world before reading the interactor's targets.
 */
#include "engine/xr/NearFarInteractor.h"

#include "XrTestRig.h"
#include "engine/physics/BoxCollider.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

namespace {
struct FarRig : XrTestRig {
    FarRig() {
        GameObject& hand = test.CreateChild(*cameraOffset, "Far Hand");
        hand.AddComponent<TrackedPoseDriver>().device = InputDevice::LeftHand;
        nearFar = &hand.AddComponent<NearFarInteractor>();
        nearFar->handedness = Handedness::Left;
        // The rig's own left is switched off, leaving this hand's grip to nearFar.
        left->SetEnabled(false);
        SetHand(InputDevice::LeftHand, Vector3(0, 1, 0)); // pointing along +z
        Step();
    }
    NearFarInteractor* nearFar = nullptr;
};
} // namespace

TEST(NearFarInteractor, ReachesFarOnlyWithFarCasting) {
    for (bool far : {true, false}) {
        FarRig rig;
        rig.nearFar->SetEnableFarCasting(far);
        // The ball is 3 m away, so with far casting off the grip finds nothing to select.
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 3));
        rig.Grip(InputDevice::LeftHand, 1.0f);
        rig.Step();
        EXPECT_EQ(ball.IsSelectedBy(*rig.nearFar), far);
        EXPECT_EQ(rig.nearFar->IsFarTargeting(), far);
        if (far) { // the ball flies to the hand
            EXPECT_LT(glm::length(ball.GetTransform().Position() - Vector3(0, 1, 0)), 1e-4f);
        }
    }
}

TEST(NearFarInteractor, NearTargetsWinAndWallsBlockTheRay) {
    FarRig rig;
    XRGrabInteractable& farBall = rig.Ball("Far", Vector3(0, 1, 3));
    // Both balls are candidates, one 0.05 m from the hand and one on the ray, yet the far one must
    // not be listed at all.
    XRGrabInteractable& nearBall = rig.Ball("Near", Vector3(0.05f, 1, 0));
    rig.Step();
    ASSERT_EQ(rig.nearFar->ValidTargets().size(), 1u);
    EXPECT_EQ(rig.nearFar->ValidTargets()[0], &nearBall);
    EXPECT_FALSE(rig.nearFar->IsFarTargeting());

    rig.test.world().DestroyImmediate(&nearBall.GetGameObject());
    GameObject& wall = rig.test.Create("Wall", Vector3(0, 1, 1.5f));
    wall.AddComponent<BoxCollider>().size = Vector3(2, 2, 0.1f);
    rig.Step();
    EXPECT_TRUE(rig.nearFar->ValidTargets().empty());
    XRRayHit hit;
    ASSERT_TRUE(rig.nearFar->TryGetCurrentRaycastHit(hit));
    EXPECT_FALSE(hit.interactable);
    // The wall's centre is at 1.5 and it is 0.1 thick, so the ray stops at its near face, 1.5 -
    // 0.05 = 1.45.
    EXPECT_NEAR(hit.point.z, 1.45f, 1e-3f);
    EXPECT_FALSE(farBall.IsHovered());
}

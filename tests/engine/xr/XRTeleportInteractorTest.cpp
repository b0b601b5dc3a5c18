#include "engine/xr/XRTeleportInteractor.h"

#include "XrTestRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/xr/TeleportationAnchor.h"
#include "engine/xr/TeleportationProvider.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

namespace {

/// A rig whose right hand aims teleports, a metre over the floor, and a pad on the floor where
/// an arc thrown 30 degrees down from the hand lands (about 1.1 m ahead).
struct TeleportRig : XrTestRig {
    explicit TeleportRig(float padZ = 1.1f) {
        origin->AddComponent<TeleportationProvider>();
        GameObject& floor = test.Create("Floor", Vector3(0, -0.05f, 0));
        floor.AddComponent<BoxCollider>().size = Vector3(20, 0.1f, 20);
        GameObject& pad = test.Create("Pad", Vector3(0, 0.01f, padZ));
        pad.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.02f, 0.6f);
        anchor = &pad.AddComponent<TeleportationAnchor>();
        aim = &test.CreateChild(*hands[1], "Teleport Aim").AddComponent<XRTeleportInteractor>();
        input().SetPose(InputDevice::RightHand, Vector3(0, 1, 0), math::Euler(30, 0, 0));
        Step();
    }
    void Stick(float y) {
        input().SetControl(InputDevice::RightHand, InputControl::Thumbstick, Vector2(0, y));
    }
    Vector3 Head() const { return head->GetTransform().Position(); }

    TeleportationAnchor* anchor = nullptr;
    XRTeleportInteractor* aim = nullptr;
};

} // namespace

TEST(XRTeleportInteractor, TheStickPushedForwardThrowsAnArcThatSelectsThePadItLandsOn) {
    TeleportRig rig;
    rig.Stick(0.4f); // short of the threshold
    rig.Step();
    EXPECT_FALSE(rig.aim->IsAiming());
    EXPECT_EQ(rig.aim->ArcPointCount(), 0);

    rig.Stick(1.0f);
    rig.Step();
    ASSERT_TRUE(rig.aim->IsAiming());
    ASSERT_TRUE(rig.aim->HasTeleportTarget());
    EXPECT_TRUE(rig.anchor->IsSelectedBy(*rig.aim));
    EXPECT_FALSE(rig.anchor->IsSelectedBy(*rig.right)) << "the hand's own interactor is not involved";
    // The arc starts at the hand, falls, and ends on the pad's top.
    const int count = rig.aim->ArcPointCount();
    ASSERT_GE(count, 3);
    EXPECT_LT(glm::length(rig.aim->ArcPoints()[0] - Vector3(0, 1, 0)), 1e-4f);
    const Vector3 end = rig.aim->ArcPoints()[static_cast<std::size_t>(count - 1)];
    EXPECT_NEAR(end.y, 0.02f, 1e-3f);
    EXPECT_NEAR(end.z, 1.1f, 0.3f);
    EXPECT_NEAR(glm::length(rig.Head() - Vector3(0, 1.6f, 0)), 0.0f, 1e-4f) << "no teleport while aiming";

    // Letting the stick go teleports the player onto the pad.
    rig.Stick(0.0f);
    rig.Step();
    EXPECT_FALSE(rig.anchor->IsSelected());
    EXPECT_NEAR(rig.Head().x, 0.0f, 1e-3f);
    EXPECT_NEAR(rig.Head().z, 1.1f, 1e-3f);
}

TEST(XRTeleportInteractor, AnArcThatLandsOffThePadsGoesNowhere) {
    TeleportRig rig(3.0f); // the arc lands on the bare floor short of the pad
    rig.Stick(1.0f);
    rig.Step();
    ASSERT_TRUE(rig.aim->IsAiming());
    EXPECT_FALSE(rig.aim->HasTeleportTarget());
    EXPECT_GE(rig.aim->ArcPointCount(), 2);
    EXPECT_FALSE(rig.anchor->IsHovered());
    rig.Stick(0.0f);
    rig.Step();
    EXPECT_NEAR(glm::length(rig.Head() - Vector3(0, 1.6f, 0)), 0.0f, 1e-4f);
}

/*
 * Feeds stick positions one step at a time and checks that each push turns the rig by 45 degrees
 * around the head.
 */
#include "engine/xr/SnapTurnProvider.h"

#include "XrTestRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

TEST(SnapTurnProvider, TurnsOncePerFlickAboutTheHead) {
    XrTestRig rig;
    auto& snap = rig.origin->AddComponent<SnapTurnProvider>();
    rig.SetHead(Vector3(0.5f, 1.6f, 0.2f));
    rig.Step();
    const Vector3 headBefore = rig.head->GetTransform().Position();
    auto stick = [&](float x) {
        rig.input().SetControl(InputDevice::RightHand, InputControl::Thumbstick, Vector2(x, 0));
        rig.Step();
        return rig.origin->GetTransform().EulerAngles().y;
    };
    // Holding the stick from 0.6 to 1.0 adds no second turn; it must come back first. The last
    // push turns left from 0, and -45 reads as 315.
    const struct {
        float x;
        float yaw;
    } steps[] = {{0.4f, 0},  {0.6f, 45}, {1.0f, 45}, {0.2f, 45},
                 {0.0f, 45}, {-0.9f, 0}, {0.0f, 0},  {-0.5f, 315}};
    for (const auto& step : steps)
        EXPECT_NEAR(stick(step.x), step.yaw, 1e-3f) << "stick " << step.x;
    // The head stands off the rig's centre, so turning about that centre would have moved it.
    EXPECT_LT(glm::length(rig.head->GetTransform().Position() - headBefore), 1e-4f);

    // The left stick is ignored unless asked for; a disabled provider never turns.
    rig.input().SetControl(InputDevice::LeftHand, InputControl::Thumbstick, Vector2(1, 0));
    rig.Step();
    EXPECT_NEAR(rig.origin->GetTransform().EulerAngles().y, 315, 1e-3f);
    snap.SetEnabled(false);
    // Centring the stick first makes the next push a fresh one.
    stick(0.0f);
    stick(1.0f);
    EXPECT_NEAR(rig.origin->GetTransform().EulerAngles().y, 315, 1e-3f);
    EXPECT_EQ(snap.turnAmount, 45.0f);
}

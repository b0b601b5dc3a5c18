/*
 * Sends haptic impulses through a controller set to the left hand and checks that the input system
 * records both and reports the later one as last, then that a controller with no hand returns
 * false.
 */
#include "engine/xr/XRController.h"

#include "XrTestRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

TEST(XRController, SendsHapticImpulsesToItsHand) {
    XrTestRig rig;
    auto& controller = rig.hands[0]->AddComponent<XRController>();
    controller.handedness = Handedness::Left;
    EXPECT_TRUE(controller.SendHapticImpulse(0.75f, 0.1f));
    EXPECT_TRUE(controller.SendHapticImpulse(0.25f, 0.3f));
    auto last = rig.inputSystem().LastHapticImpulse(InputDevice::LeftHand);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->amplitude, 0.25f);
    EXPECT_EQ(last->duration, 0.3f);
    EXPECT_EQ(rig.inputSystem().HapticImpulses().size(), 2u);
    controller.handedness = Handedness::None;
    EXPECT_FALSE(controller.SendHapticImpulse(1.0f, 1.0f));
}

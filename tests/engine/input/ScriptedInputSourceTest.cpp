#include "engine/input/ScriptedInputSource.h"

#include <gtest/gtest.h>

using namespace bl;

TEST(ScriptedInputSource, AppliesChangesInTimeOrderWhenTheirTimeComes) {
    ScriptedInputSource source;
    source.SetControl(0.3, InputDevice::LeftHand, InputControl::Grip, 0.3f);
    source.SetControl(0.1, InputDevice::LeftHand, InputControl::Grip, 0.1f);
    source.SetControl(0.1, InputDevice::LeftHand, InputControl::Grip, 0.15f); // same time: later wins
    source.Update(0.05);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, 0.0f);
    source.Update(0.1);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, 0.15f);
    EXPECT_EQ(source.PendingCount(), 1u);
    // A change for "now" applies at the next update, before the later one still pending.
    source.SetControl(InputDevice::LeftHand, InputControl::Grip, 0.9f);
    source.Update(0.2);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, 0.9f);
    source.Update(0.3);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, 0.3f);
    EXPECT_EQ(source.PendingCount(), 0u);
}

TEST(ScriptedInputSource, PoseChangesKeepTheLeftOutPart) {
    ScriptedInputSource source;
    source.SetPose(InputDevice::RightHand, Vector3(1, 2, 3), math::Euler(0, 90, 0));
    source.SetPosition(InputDevice::RightHand, Vector3(4, 5, 6));
    source.Update(0);
    TrackedPose pose = source.Pose(InputDevice::RightHand);
    EXPECT_EQ(pose.position, Vector3(4, 5, 6));
    EXPECT_NEAR(math::Angle(pose.rotation, math::Euler(0, 90, 0)), 0.0f, 1e-3f);
}

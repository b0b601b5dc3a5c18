/*
 * Checks that the input system reads its current source once per world step, passes poses, control
 * values and haptic impulses through it, and keeps a record of the impulses sent, in memory and in
 * the trace.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Trace.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
// A source that counts what the system asks of it.
struct CountingSource : InputSource {
    int updates = 0;
    int haptics = 0;
    void Update(double) override { ++updates; }
    TrackedPose Pose(InputDevice) const override { return {Vector3(0, 2, 0), math::Identity(), true}; }
    Vector2 ControlValue(InputDevice, InputControl) const override { return Vector2(0.25f, 0); }
    void SendHapticImpulse(InputDevice, float, float) override { ++haptics; }
};
} // namespace

TEST(InputSystem, ReadsTheActiveSourceOncePerFrame) {
    TestWorld test;
    InputSystem& input = test.world().System<InputSystem>();
    auto source = std::make_unique<CountingSource>();
    // Taken before the move below, which leaves the pointer empty; it is good only while the
    // system keeps the source.
    CountingSource& counting = *source;
    input.SetSource(std::move(source));
    test.Step(3);
    EXPECT_EQ(counting.updates, 3);
    EXPECT_EQ(input.Pose(InputDevice::LeftHand).position, Vector3(0, 2, 0));
    EXPECT_EQ(input.ControlValue(InputDevice::RightHand, InputControl::Trigger).x, 0.25f);
    // The source answers 0.25 for any device, so this zero comes from the system: the head has no
    // trigger.
    EXPECT_EQ(input.ControlValue(InputDevice::Head, InputControl::Trigger).x, 0.0f);
    input.SendHapticImpulse(InputDevice::LeftHand, 0.5f, 0.1f);
    EXPECT_EQ(counting.haptics, 1);
    // Null does not leave the system without a source; it goes back to the scripted one.
    input.SetSource(nullptr);
    EXPECT_EQ(&input.Source(), &input.Scripted());
}

TEST(InputSystem, RecordsAndTracesHapticImpulses) {
    TestWorld test;
    Trace& trace = test.world().GetTrace();
    trace.OpenMemory();
    InputSystem& input = test.world().System<InputSystem>();
    // Moves the clock off zero, so that the time check below means something.
    test.StepSeconds(0.5);
    input.SendHapticImpulse(InputDevice::RightHand, 0.75f, 0.2f);
    input.SendHapticImpulse(InputDevice::LeftHand, 0.25f, 0.1f);
    input.SendHapticImpulse(InputDevice::RightHand, 0.5f, 0.3f);
    ASSERT_EQ(input.HapticImpulses().size(), 3u);
    auto right = input.LastHapticImpulse(InputDevice::RightHand);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->amplitude, 0.5f);
    EXPECT_EQ(right->duration, 0.3f);
    EXPECT_NEAR(right->time, test.world().GetClock().time, 1e-9);
    // A device that has had no impulse gives an empty result.
    EXPECT_FALSE(input.LastHapticImpulse(InputDevice::Head));
    int traced = 0;
    for (const auto& event : trace.Events())
        if (event["event"] == "haptic" && event["hand"] == "right")
            ++traced;
    EXPECT_EQ(traced, 2);
    trace.Close();
}

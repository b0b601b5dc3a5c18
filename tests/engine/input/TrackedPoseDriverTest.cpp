/*
 * Moves a hand by scripted poses to check that the driver writes the local pose before other
 * components' updates read it in the same frame, and stops writing once disabled.
 */
#include "engine/input/TrackedPoseDriver.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
// Reads its object's position in its update, to see what the frame's updates see.
struct PositionReader : Component {
    // Starts at a position the test never expects, so a reader whose update did not run cannot
    // pass.
    Vector3 seen{-1.0f};
    void OnUpdate(const Clock&) override { seen = GetTransform().Position(); }
};
} // namespace

TEST(TrackedPoseDriver, SetsTheLocalPoseBeforeTheUpdatesOfTheSameFrame) {
    TestWorld test;
    GameObject& rig = test.Create("Rig", Vector3(10, 0, 0));
    GameObject& hand = test.CreateChild(rig, "Left Hand");
    hand.AddComponent<TrackedPoseDriver>().device = InputDevice::LeftHand;
    auto& reader = hand.AddComponent<PositionReader>();
    test.Step();

    test.world().System<InputSystem>().Scripted().SetPose(InputDevice::LeftHand, Vector3(0.2f, 1.0f, 0.4f),
                                                          math::Euler(0, 45, 0));
    test.Step();
    EXPECT_EQ(hand.GetTransform().LocalPosition(), Vector3(0.2f, 1.0f, 0.4f));
    // The rig stands at x = 10 and the hand's local x is 0.2, so the reader must see 10.2; reading
    // before the driver wrote would give an older position.
    EXPECT_EQ(reader.seen, Vector3(10.2f, 1.0f, 0.4f));
    EXPECT_NEAR(math::Angle(hand.GetTransform().LocalRotation(), math::Euler(0, 45, 0)), 0.0f, 1e-3f);

    // A disabled driver leaves the transform alone.
    hand.GetComponent<TrackedPoseDriver>()->SetEnabled(false);
    test.world().System<InputSystem>().Scripted().SetPosition(InputDevice::LeftHand, Vector3(0));
    test.Step();
    EXPECT_EQ(hand.GetTransform().LocalPosition(), Vector3(0.2f, 1.0f, 0.4f));
}

#include "engine/input/RandomInputSource.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/TrackedPoseDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bl {
namespace {

constexpr double FrameTime = 1.0 / 72.0;

/// Every pose and control of one frame, flattened, for comparing runs.
std::vector<float> Snapshot(const RandomInputSource& source) {
    std::vector<float> values;
    for (int device = 0; device < InputDeviceCount; ++device) {
        const TrackedPose pose = source.Pose(static_cast<InputDevice>(device));
        values.insert(values.end(), {pose.position.x, pose.position.y, pose.position.z, pose.rotation.w,
                                     pose.rotation.x, pose.rotation.y, pose.rotation.z,
                                     pose.isTracked ? 1.0f : 0.0f});
        for (int control = 0; control < InputControlCount; ++control) {
            const Vector2 value = source.ControlValue(static_cast<InputDevice>(device), static_cast<InputControl>(control));
            values.insert(values.end(), {value.x, value.y});
        }
    }
    return values;
}

std::vector<std::vector<float>> Play(std::uint32_t seed, int frames) {
    RandomInputSource source(seed);
    std::vector<std::vector<float>> run;
    for (int frame = 1; frame <= frames; ++frame) {
        source.Update(frame * FrameTime);
        run.push_back(Snapshot(source));
    }
    return run;
}

TEST(RandomInputSource, SameSeedPlaysTheSameInputAndAnotherSeedOtherInput) {
    const auto first = Play(42, 2000);
    EXPECT_EQ(first, Play(42, 2000));
    EXPECT_NE(first, Play(43, 2000));
}

TEST(RandomInputSource, MovesLikeAPlayerAndUsesEveryControlOfBothHands) {
    RandomInputSource source(9);
    bool pressed[InputDeviceCount][InputControlCount] = {};
    bool stickDirections[4] = {}; // left, right, forward, back
    bool lostTracking = false;
    Vector3 lowestHead(0.0f, 10.0f, 0.0f);
    const int frames = static_cast<int>(600 / FrameTime);
    for (int frame = 1; frame <= frames; ++frame) {
        source.Update(frame * FrameTime);
        const TrackedPose head = source.Pose(InputDevice::Head);
        ASSERT_TRUE(std::isfinite(head.position.x) && std::isfinite(head.rotation.w));
        // Inside the play area, standing or crouching, never in the floor.
        ASSERT_LE(std::fabs(head.position.x), RandomInputSource::PlayAreaHalfSize + 1e-4f);
        ASSERT_LE(std::fabs(head.position.z), RandomInputSource::PlayAreaHalfSize + 1e-4f);
        ASSERT_GE(head.position.y, 1.0f);
        if (head.position.y < lowestHead.y)
            lowestHead = head.position;
        for (InputDevice hand : {InputDevice::LeftHand, InputDevice::RightHand}) {
            const TrackedPose pose = source.Pose(hand);
            ASSERT_LE(glm::length(pose.position - head.position), 1.0f + 1e-4f) << "a hand left its arm";
            lostTracking = lostTracking || !pose.isTracked;
            for (int control = 0; control < InputControlCount; ++control) {
                const Vector2 value = source.ControlValue(hand, static_cast<InputControl>(control));
                ASSERT_LE(glm::length(value), 1.0f + 1e-4f);
                pressed[static_cast<int>(hand)][control] |= glm::length(value) > 0.0f;
            }
            const Vector2 stick = source.ControlValue(hand, InputControl::Thumbstick);
            stickDirections[0] |= stick.x < -0.5f;
            stickDirections[1] |= stick.x > 0.5f;
            stickDirections[2] |= stick.y > 0.5f;
            stickDirections[3] |= stick.y < -0.5f;
        }
    }
    for (InputDevice hand : {InputDevice::LeftHand, InputDevice::RightHand}) {
        for (int control = 0; control < InputControlCount; ++control) {
            if (static_cast<InputControl>(control) != InputControl::Pose) {
                EXPECT_TRUE(pressed[static_cast<int>(hand)][control])
                    << ToString(hand) << " " << ToString(static_cast<InputControl>(control)) << " never used";
            }
        }
    }
    for (bool direction : stickDirections)
        EXPECT_TRUE(direction);
    EXPECT_TRUE(lostTracking);
    EXPECT_LT(lowestHead.y, 1.3f) << "never crouched";
    EXPECT_EQ(source.ObjectReaches(), 0u) << "reached for objects without a world";
}

TEST(RandomInputSource, ReachesForTheWorldsObjectsInTrackingSpace) {
    World world;
    // A rig turned and moved away from the world's origin: tracking space is its camera offset.
    GameObject& rig = world.CreateObject("Rig");
    rig.GetTransform().SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    rig.GetTransform().SetRotation(math::Euler(0.0f, 90.0f, 0.0f));
    GameObject& camera = world.CreateObject("Camera");
    camera.GetTransform().SetParent(&rig.GetTransform(), false);
    camera.AddComponent<TrackedPoseDriver>();
    // One object with a component, half a metre in front of the rig's origin at hand height.
    GameObject& thing = world.CreateObject("Thing");
    thing.GetTransform().SetPosition(rig.GetTransform().TransformPoint(Vector3(0.0f, 1.2f, 0.5f)));
    // Any component makes an object something to reach for; the world is never stepped here,
    // so this driver moves nothing.
    thing.AddComponent<TrackedPoseDriver>().device = InputDevice::LeftHand;

    RandomInputSource source(5, &world);
    double nearest = 1e9;
    for (int frame = 1; frame <= static_cast<int>(120 / FrameTime); ++frame) {
        source.Update(frame * FrameTime);
        for (InputDevice hand : {InputDevice::LeftHand, InputDevice::RightHand})
            nearest = std::min<double>(nearest, glm::length(source.Pose(hand).position - Vector3(0.0f, 1.2f, 0.5f)));
    }
    EXPECT_GT(source.ObjectReaches(), 10u);
    // The hands went to the object's place in tracking space (the driver object's own position
    // is a candidate too, so not every reach is for the thing).
    EXPECT_LT(nearest, 0.05);
}

} // namespace
} // namespace bl

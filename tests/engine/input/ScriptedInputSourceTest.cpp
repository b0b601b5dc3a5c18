/*
 * Plays scripted device input against a clock that the tests move by hand. Changes are queued
 * singly, as a list or as a stream, and show only once Update is given a time that reaches them;
 * the result is then read back as a current value, a pose or the range covered since the update
 * before. Every test builds its own source and moves its update times only forward, so no state
 * passes between tests. Values that should come through untouched are compared exactly, rotations
 * by the angle between them.
 */
#include "engine/input/ScriptedInputSource.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace bl;

TEST(ScriptedInputSource, AppliesChangesInTimeOrderWhenTheirTimeComes) {
    ScriptedInputSource source;
    // The latest change is queued first, so call order alone cannot give the expected values: 0.3
    // has to wait although it was added before both changes at 0.1.
    source.SetControl(0.3, InputDevice::LeftHand, InputControl::Grip, 0.3f);
    source.SetControl(0.1, InputDevice::LeftHand, InputControl::Grip, 0.1f);
    source.SetControl(0.1, InputDevice::LeftHand, InputControl::Grip, 0.15f); // same time: later wins
    source.Update(0.05);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, 0.0f);
    // A change is due when its time equals the update's time. Both changes at 0.1 apply here, 0.1f
    // and then 0.15f, which leaves only the one at 0.3 pending.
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
    // Neither call names a time, so both are due at the next update and apply in call order: the
    // position (1, 2, 3) gives way to (4, 5, 6), while the rotation from the first call must
    // survive the second.
    source.SetPose(InputDevice::RightHand, Vector3(1, 2, 3), math::Euler(0, 90, 0));
    source.SetPosition(InputDevice::RightHand, Vector3(4, 5, 6));
    source.Update(0);
    TrackedPose pose = source.Pose(InputDevice::RightHand);
    EXPECT_EQ(pose.position, Vector3(4, 5, 6));
    EXPECT_NEAR(math::Angle(pose.rotation, math::Euler(0, 90, 0)), 0.0f, 1e-3f);
}

TEST(ScriptedInputSource, ScheduledListsApplyInTimeOrderWithEqualTimesInListOrder) {
    // Lists in file order, reversed and shuffled give the same result: each value at its time,
    // and of equal times the one listed last wins.
    struct Case {
        const char* name;
        std::vector<int> order; // indices into the changes below
    };
    // Entries 1 and 2 share the time 0.2, so each order below keeps 1 ahead of 2. An order with 2
    // first would end on 0.2f at that time and need other expectations.
    const std::pair<double, float> changes[] = {{0.1, 0.1f}, {0.2, 0.2f}, {0.2, 0.25f}, {0.3, 0.3f}};
    const Case cases[] = {{"file order", {0, 1, 2, 3}},
                          {"reversed with equal times kept", {3, 1, 2, 0}},
                          {"shuffled", {1, 3, 0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInputSource source;
        // One change already pending stays in place among the scheduled list.
        source.SetControl(0.15, InputDevice::RightHand, InputControl::Grip, 0.15f);
        std::vector<ScriptedInputEvent> list;
        for (int index : c.order) {
            ScriptedInputEvent event;
            event.time = changes[index].first;
            event.kind = ScriptedInputEvent::Kind::Control;
            event.device = InputDevice::RightHand;
            event.control = InputControl::Grip;
            event.value = Vector2(changes[index].second, 0);
            list.push_back(event);
        }
        source.Schedule(list);
        EXPECT_EQ(source.PendingCount(), 5u);
        // Four rows cover five changes: the two at 0.2 fall due in the same update, and only the
        // later one, 0.25f, can be read afterwards.
        const std::pair<double, float> expected[] = {{0.1, 0.1f}, {0.15, 0.15f}, {0.2, 0.25f}, {0.3, 0.3f}};
        for (const auto& [time, value] : expected) {
            source.Update(time);
            EXPECT_EQ(source.ControlValue(InputDevice::RightHand, InputControl::Grip).x, value) << time;
        }
        EXPECT_EQ(source.PendingCount(), 0u);
    }
}

TEST(ScriptedInputSource, ValuesThatAreNotFiniteKeepTheLastOnes) {
    ScriptedInputSource source;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    source.SetPose(0.0, InputDevice::LeftHand, Vector3(1, 2, 3), math::Euler(0, 90, 0));
    source.SetControl(0.0, InputDevice::LeftHand, InputControl::Trigger, 0.5f);
    // Only x is infinite, yet the whole position is refused: the result must stay (1, 2, 3), not
    // become (1, 0, 0). All four changes fall due in the single update below, so the finite ones
    // apply first and give the others something to keep.
    source.SetPose(0.1, InputDevice::LeftHand, Vector3(inf, 0, 0), Quaternion(nan, 0, 0, 0));
    source.SetControl(0.1, InputDevice::LeftHand, InputControl::Trigger, nan);
    source.Update(0.1);
    const TrackedPose pose = source.Pose(InputDevice::LeftHand);
    EXPECT_EQ(pose.position, Vector3(1, 2, 3));
    EXPECT_NEAR(math::Angle(pose.rotation, math::Euler(0, 90, 0)), 0.0f, 1e-3f);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Trigger).x, 0.5f);
}

TEST(ScriptedInputSource, EveryControlValueOfAStepCountsInItsRange) {
    ScriptedInputSource source;
    // A press and release that both fall between the updates at 0.0 and 0.12. ControlValue then
    // reads 0 as if nothing had happened; only the range still shows the press.
    source.SetControl(0.1, InputDevice::RightHand, InputControl::Trigger, 1.0f);
    source.SetControl(0.105, InputDevice::RightHand, InputControl::Trigger, 0.0f);
    // A stick's range is measured by its length: (0.6, 0.8) gives sqrt(0.36 + 0.64) = 1, though
    // neither axis reaches 1 by itself.
    source.SetControl(0.11, InputDevice::RightHand, InputControl::Thumbstick, Vector2(0.6f, 0.8f));
    source.SetControl(0.11, InputDevice::RightHand, InputControl::Thumbstick, Vector2(0.0f, 0.5f));
    source.Update(0.0);
    EXPECT_EQ(source.ControlRange(InputDevice::RightHand, InputControl::Trigger).highest, 0.0f);
    source.Update(0.12);
    EXPECT_EQ(source.ControlValue(InputDevice::RightHand, InputControl::Trigger).x, 0.0f);
    const InputControlRange trigger = source.ControlRange(InputDevice::RightHand, InputControl::Trigger);
    EXPECT_EQ(trigger.lowest, 0.0f);
    EXPECT_EQ(trigger.highest, 1.0f);
    const InputControlRange stick = source.ControlRange(InputDevice::RightHand, InputControl::Thumbstick);
    EXPECT_FLOAT_EQ(stick.lowest, 0.0f) << "the value at the previous step";
    EXPECT_FLOAT_EQ(stick.highest, 1.0f);
    // The next step starts from where the last one left off.
    source.Update(0.2);
    const InputControlRange after = source.ControlRange(InputDevice::RightHand, InputControl::Trigger);
    EXPECT_EQ(after.lowest, 0.0f);
    EXPECT_EQ(after.highest, 0.0f);
    // The stick was left at (0, 0.5), so its range now starts at 0.5, and the 0 from the step
    // before must be gone.
    EXPECT_FLOAT_EQ(source.ControlRange(InputDevice::RightHand, InputControl::Thumbstick).lowest, 0.5f);
}

namespace {
/// A stream of grip changes handed out from a list.
class ListStream final : public ScriptedInputStream {
public:
    explicit ListStream(std::vector<std::pair<double, float>> changes) : changes_(std::move(changes)) {}
    // Shows the current change without moving on, so repeated calls give the same one until Pop;
    // null marks the end. The pointer leads to a member that each call fills anew, so an event
    // needed for longer has to be copied.
    const ScriptedInputEvent* Next() override {
        if (at_ == changes_.size())
            return nullptr;
        event_.time = changes_[at_].first;
        event_.kind = ScriptedInputEvent::Kind::Control;
        event_.device = InputDevice::LeftHand;
        event_.control = InputControl::Grip;
        event_.value = Vector2(changes_[at_].second, 0);
        return &event_;
    }
    // Call only after Next has returned an event: Next finds the end by equality with the size,
    // which an extra step would pass.
    void Pop() override { ++at_; }

private:
    std::vector<std::pair<double, float>> changes_;
    std::size_t at_ = 0;
    ScriptedInputEvent event_;
};
} // namespace

TEST(ScriptedInputSource, AStreamPlaysAmongTheScheduledChangesByTimeThenSchedulingOrder) {
    ScriptedInputSource source;
    source.SetControl(0.1, InputDevice::LeftHand, InputControl::Grip, 0.1f); // before the stream
    source.Play(
        std::make_unique<ListStream>(std::vector<std::pair<double, float>>{{0.1, 0.2f}, {0.3, 0.3f}}));
    source.SetControl(0.3, InputDevice::LeftHand, InputControl::Grip, 0.35f); // after the stream
    source.SetControl(0.2, InputDevice::LeftHand, InputControl::Grip, 0.25f);
    EXPECT_EQ(source.StreamCount(), 1u);
    // At 0.1 the stream was added after the single change, so its 0.2f wins; at 0.3 it was added
    // before, so 0.35f wins. The change at 0.2 falls between the stream's two, so the stream has
    // to be merged by time and not played in one go.
    const std::pair<double, float> expected[] = {{0.1, 0.2f}, {0.2, 0.25f}, {0.3, 0.35f}};
    for (const auto& [time, value] : expected) {
        source.Update(time);
        EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, value) << time;
    }
    EXPECT_EQ(source.StreamCount(), 0u) << "a stream that has no more is dropped";

    source.Play(std::make_unique<ListStream>(std::vector<std::pair<double, float>>{{0.5, 0.5f}}));
    // Clearing drops streams as well as single changes, so the 0.5f never arrives. It does not
    // reset the controls: the grip keeps the 0.35f it had.
    source.ClearPending();
    source.Update(1.0);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, 0.35f);
}

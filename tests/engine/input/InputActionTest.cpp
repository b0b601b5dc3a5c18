/*
 * Checks how an input action turns control values into started, performed and cancelled
 * notifications and into the state that callers poll. Most tests follow one path: enable an action
 * on a world, set a control on that world's scripted source, step the world, then compare the
 * recorded letters and the values read. A control that is set has no effect on the action until
 * the next step, while disabling acts at once. The remaining tests cover binding paths, poses and
 * an action that outlives its world.
 */
#include "engine/input/InputAction.h"

#include "engine/input/InputSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// Records the notifications of one action as "s", "p", "c" per frame.
struct ActionRecorder {
    std::string events;
    // The handlers keep this recorder's address, so it must stay in place, neither copied nor
    // moved, for as long as the action can notify.
    explicit ActionRecorder(InputAction& action) {
        action.started.Add([this](InputAction&) { events += 's'; });
        action.performed.Add([this](InputAction&) { events += 'p'; });
        action.cancelled.Add([this](InputAction& a) {
            events += 'c';
            // Read inside the handler, to catch the value that a listener sees at the moment of
            // cancelling.
            readAtCancel = a.ReadValue<Vector2>();
        });
    }
    // Empties the record as it returns it, so each call covers only what happened since the one
    // before.
    std::string Take() { return std::exchange(events, {}); }
    // Starts away from zero, so that a cancel that never came cannot pass for one that read zero.
    Vector2 readAtCancel{-1.0f};
};

ScriptedInputSource& Input(TestWorld& test) {
    return test.world().System<InputSystem>().Scripted();
}

} // namespace

TEST(InputAction, ButtonStartsAtThePressPointAndCancelsOnRelease) {
    TestWorld test;
    InputAction grip("Grip", InputActionType::Button, "<LeftHand>/grip");
    grip.Enable(test.world());
    ActionRecorder recorder(grip);
    struct Step {
        float value;
        const char* events;
        bool pressed;
    };
    // The press point is 0.5: 0.49 does nothing and 0.5 starts and performs in the same step.
    // Later changes above it are silent for a button. The release is pinned only loosely: 0.6
    // still holds and 0.2 lets go.
    const Step steps[] = {{0.0f, "", false}, {0.49f, "", false}, {0.5f, "sp", true}, {0.9f, "", true},
                          {0.6f, "", true},  {0.2f, "c", false}, {0.0f, "", false},  {1.0f, "sp", true}};
    for (const Step& step : steps) {
        Input(test).SetControl(InputDevice::LeftHand, InputControl::Grip, step.value);
        test.Step();
        EXPECT_EQ(recorder.Take(), step.events) << "grip " << step.value;
        EXPECT_EQ(grip.IsPressed(), step.pressed) << "grip " << step.value;
        EXPECT_FLOAT_EQ(grip.ReadValue<float>(), step.value);
    }
}

TEST(InputAction, PressedAndReleasedThisFrameLastOneFrame) {
    TestWorld test;
    InputAction trigger("Trigger", InputActionType::Button, "<RightHand>/trigger");
    trigger.Enable(test.world());
    Input(test).SetControl(InputDevice::RightHand, InputControl::Trigger, 1.0f);
    test.Step();
    EXPECT_TRUE(trigger.WasPressedThisFrame());
    // The trigger stays at 1 with no new call, so the edge ends while the press goes on.
    test.Step();
    EXPECT_FALSE(trigger.WasPressedThisFrame());
    EXPECT_TRUE(trigger.IsPressed());
    Input(test).SetControl(InputDevice::RightHand, InputControl::Trigger, 0.0f);
    test.Step();
    EXPECT_TRUE(trigger.WasReleasedThisFrame());
    test.Step();
    EXPECT_FALSE(trigger.WasReleasedThisFrame());
}

TEST(InputAction, APressAndReleaseWithinOneFrameReportBothAndShowThePressForThatFrame) {
    // Each case: the trigger's value before the frame, then the values it takes during it, each
    // that many seconds into the frame.
    struct Case {
        const char* name;
        float before;
        std::vector<std::pair<double, float>> during;
        const char* events;
        bool pressedAfter;
    };
    // The last value alone would hide each of these. The events follow the order of the changes,
    // so letting go first gives "csp" and pressing first gives "spc". In the last case both
    // changes carry the same time, and the order of the calls decides.
    const Case cases[] = {
        {"a click from rest", 0.0f, {{0.002, 1.0f}, {0.004, 0.0f}}, "spc", false},
        {"a let-go and press again while held", 1.0f, {{0.002, 0.0f}, {0.004, 1.0f}}, "csp", true},
        {"a press and release at the same time", 0.0f, {{0.003, 0.8f}, {0.003, 0.2f}}, "spc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld test;
        InputAction trigger("Trigger", InputActionType::Button, "<RightHand>/trigger");
        trigger.Enable(test.world());
        Input(test).SetControl(InputDevice::RightHand, InputControl::Trigger, c.before);
        test.Step();
        // Attached after the first step, so that the press which sets up the held case is not
        // recorded.
        ActionRecorder recorder(trigger);
        // The clock now stands at the end of the last step, so the offsets fall within the frame
        // that the next step covers.
        const double start = test.world().GetClock().time;
        for (const auto& [after, value] : c.during)
            Input(test).SetControl(start + after, InputDevice::RightHand, InputControl::Trigger, value);
        test.Step();
        EXPECT_EQ(recorder.Take(), c.events);
        EXPECT_TRUE(trigger.WasPressedThisFrame());
        EXPECT_TRUE(trigger.WasReleasedThisFrame());
        EXPECT_TRUE(trigger.IsPressed()) << "the press shows for the frame it happened in";
        test.Step();
        EXPECT_EQ(recorder.Take(), "");
        EXPECT_FALSE(trigger.WasPressedThisFrame());
        EXPECT_FALSE(trigger.WasReleasedThisFrame());
        EXPECT_EQ(trigger.IsPressed(), c.pressedAfter);
    }
}

TEST(InputAction, ValuePerformsOnEveryChangeAndCancelsAtZero) {
    TestWorld test;
    InputAction grip("Grip", InputActionType::Value, "<RightHand>/grip");
    grip.Enable(test.world());
    ActionRecorder recorder(grip);
    // A value action has no press point: 0.2 already starts it. Repeating 0.2 is no change and
    // gives nothing, and leaving zero again after the cancel starts it afresh.
    const std::pair<float, const char*> steps[] = {
        {0.2f, "sp"}, {0.2f, ""}, {0.7f, "p"}, {0.0f, "c"}, {0.3f, "sp"}};
    for (auto [value, events] : steps) {
        Input(test).SetControl(InputDevice::RightHand, InputControl::Grip, value);
        test.Step();
        EXPECT_EQ(recorder.Take(), events) << "grip " << value;
        EXPECT_FLOAT_EQ(grip.ReadValue<float>(), value);
    }
}

TEST(InputAction, StickCancelsAtRestReadingZero) {
    TestWorld test;
    InputAction stick("Move", InputActionType::Vector2, "<LeftHand>/thumbstick");
    stick.Enable(test.world());
    ActionRecorder recorder(stick);
    Input(test).SetControl(InputDevice::LeftHand, InputControl::Thumbstick, Vector2(0.3f, -0.4f));
    test.Step();
    EXPECT_EQ(recorder.Take(), "sp");
    EXPECT_EQ(stick.ReadValue<Vector2>(), Vector2(0.3f, -0.4f));
    // Read as a single number, a stick gives its length: 0.3 and -0.4 make 0.5.
    EXPECT_FLOAT_EQ(stick.ReadValue<float>(), 0.5f);
    Input(test).SetControl(InputDevice::LeftHand, InputControl::Thumbstick, Vector2(-1.0f, 0.0f));
    test.Step();
    EXPECT_EQ(recorder.Take(), "p");
    Input(test).SetControl(InputDevice::LeftHand, InputControl::Thumbstick, Vector2(0.0f));
    test.Step();
    EXPECT_EQ(recorder.Take(), "c");
    EXPECT_EQ(recorder.readAtCancel, Vector2(0.0f));
    EXPECT_EQ(stick.Phase(), InputActionPhase::Waiting);
}

TEST(InputAction, DisabledActionReadsZeroAndDisablingMidPressCancels) {
    TestWorld test;
    InputAction grip("Grip", InputActionType::Button, "<LeftHand>/grip");
    ActionRecorder recorder(grip);
    // The control is fully pressed, but the action is not enabled yet, so it neither notifies nor
    // shows the value.
    Input(test).SetControl(InputDevice::LeftHand, InputControl::Grip, 1.0f);
    test.Step();
    EXPECT_EQ(recorder.Take(), "");
    EXPECT_FLOAT_EQ(grip.ReadValue<float>(), 0.0f);

    grip.Enable(test.world()); // the held button starts at the next input step
    test.Step();
    EXPECT_EQ(recorder.Take(), "sp");
    // The cancel comes from within this call; no step runs before it is checked.
    grip.Disable();
    EXPECT_EQ(recorder.Take(), "c");
    EXPECT_FALSE(grip.IsPressed());
    test.Step();
    EXPECT_EQ(recorder.Take(), "");
    EXPECT_FLOAT_EQ(grip.ReadValue<float>(), 0.0f);
}

TEST(InputAction, BindingsNameADeviceAndAControl) {
    // A path needs a known device in angle brackets, a slash and a control which that device has:
    // the head has a pose but no trigger.
    const std::pair<const char*, bool> cases[] = {
        {"<LeftHand>/grip", true},        {"<RightHand>/primaryButton", true}, {"<Head>/pose", true},
        {"<RightHand>/thumbstick", true}, {"<Head>/trigger", false},           {"<Foot>/grip", false},
        {"LeftHand/grip", false},         {"<LeftHand>grip", false},           {"<LeftHand>/squeeze", false},
    };
    for (auto [path, valid] : cases) {
        InputAction action;
        std::string error;
        EXPECT_EQ(action.SetBinding(path, &error), valid) << path;
        EXPECT_EQ(action.IsBound(), valid) << path;
        // The error text is filled in exactly when the path is refused.
        EXPECT_EQ(error.empty(), valid) << path << ": " << error;
    }
}

TEST(InputAction, PoseActionFollowsItsDevice) {
    TestWorld test;
    InputAction head("Head", InputActionType::Pose, "<Head>/pose");
    head.Enable(test.world());
    int performed = 0;
    head.performed.Add([&](InputAction&) { ++performed; });
    Input(test).SetPose(InputDevice::Head, Vector3(0, 1.7f, 0), math::Euler(0, 90, 0));
    test.Step();
    EXPECT_EQ(head.ReadPose().position, Vector3(0, 1.7f, 0));
    EXPECT_EQ(performed, 1);
    // The pose has not changed since the last step, so the action does not perform again.
    test.Step();
    EXPECT_EQ(performed, 1);
}

TEST(InputAction, OutlivingItsWorldIsSafe) {
    // Declared outside the block, so the world is destroyed first while the action is still
    // enabled.
    InputAction action("Grip", InputActionType::Button, "<LeftHand>/grip");
    {
        TestWorld test;
        action.Enable(test.world());
        test.Step();
    }
    action.Disable(); // the world's input system is gone; the action must not reach it
    EXPECT_FALSE(action.IsEnabled());
}

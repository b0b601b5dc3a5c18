/*
 * Drives a scripted right-hand button through the input system and checks which hooks the
 * component raises, and on which steps. The tests build their button with MakeButton, and those
 * that push it set the control with Press and then step the world, because a scripted value is
 * only seen once a frame runs. Each Take empties the recorder, so an expectation covers just the
 * raises since the previous one.
 */
#include "toolkit/conditions/OnButtonPress.h"

#include "HookRecorder.h"
#include "engine/input/InputSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::TestWorld;
using Events = std::vector<std::string>;

namespace {
// The object is inactive while the component is added and given its path, so the component comes
// alive with `action` already filled in. The unknown-path test depends on this: it finds the error
// in the log without stepping a frame.
OnButtonPress& MakeButton(TestWorld& w, const char* path) {
    GameObject& object = w.Create("Button");
    object.SetActive(false);
    auto& button = object.AddComponent<OnButtonPress>();
    button.action = path;
    object.SetActive(true);
    return button;
}
void Press(TestWorld& w, float value) {
    w.world().System<InputSystem>().Scripted().SetControl(InputDevice::RightHand, InputControl::PrimaryButton,
                                                          value);
}
} // namespace

TEST(OnButtonPress, PressAndReleaseRaiseTheirHooksOnceEach) {
    TestWorld w;
    OnButtonPress& button = MakeButton(w, "<RightHand>/primaryButton");
    HookRecorder record;
    button.OnPress.Add(record.Note("press"));
    button.OnRelease.Add(record.Note("release"));
    w.Step();
    EXPECT_EQ(record.Take(), Events{});

    Press(w, 1.0f);
    w.Step(3);
    EXPECT_EQ(record.Take(), Events{"press"}) << "holding the button raises nothing more";
    Press(w, 0.0f);
    w.Step(2);
    EXPECT_EQ(record.Take(), Events{"release"});
}

TEST(OnButtonPress, ADisabledComponentHearsNothing) {
    TestWorld w;
    OnButtonPress& button = MakeButton(w, "<RightHand>/primaryButton");
    HookRecorder record;
    button.OnPress.Add(record.Note("press"));
    button.SetEnabled(false);
    EXPECT_FALSE(button.Action().IsEnabled());
    Press(w, 1.0f);
    w.Step(2);
    EXPECT_EQ(record.Take(), Events{});

    button.SetEnabled(true);
    w.Step(2);
    EXPECT_EQ(record.Take(), Events{"press"}) << "a button still held when enabled again starts then";
}

TEST(OnButtonPress, AnUnknownControlPathIsReportedAndReadsNothing) {
    TestWorld w;
    OnButtonPress& button = MakeButton(w, "<RightHand>/noSuchButton");
    EXPECT_TRUE(
        w.log().Contains(LogLevel::Error, "OnButtonPress on 'Button': unknown control 'noSuchButton'"));
    EXPECT_FALSE(button.Action().IsBound());
}

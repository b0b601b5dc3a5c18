/*
 * Feeds thumbstick vectors to the component through the scripted input source and checks the
 * values and order of its per-axis hooks. Both hooks write into one recorder, which is what makes
 * x before y visible.
 */
#include "toolkit/conditions/OnJoystickMove.h"

#include "HookRecorder.h"
#include "engine/input/InputSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::TestWorld;
using Events = std::vector<std::string>;

TEST(OnJoystickMove, ReportsXBeforeYAndZeroesWhenTheStickReturnsToRest) {
    TestWorld w;
    GameObject& object = w.Create("Stick");
    // Inactive until the path is set, so the component comes alive with its action named.
    object.SetActive(false);
    auto& stick = object.AddComponent<OnJoystickMove>();
    stick.action = "<LeftHand>/thumbstick";
    object.SetActive(true);
    HookRecorder record;
    stick.OnXValueChange.Add(record.NoteValue("x"));
    stick.OnYValueChange.Add(record.NoteValue("y"));
    ScriptedInputSource& input = w.world().System<InputSystem>().Scripted();

    input.SetControl(InputDevice::LeftHand, InputControl::Thumbstick, Vector2(0.5f, -0.25f));
    w.Step();
    EXPECT_EQ(record.Take(), (Events{"x:0.5", "y:-0.25"}));
    w.Step();
    EXPECT_EQ(record.Take(), Events{}) << "an unchanged stick raises nothing";
    // Only x changes here, yet y is expected again with its old value: a change in one axis
    // reports both.
    input.SetControl(InputDevice::LeftHand, InputControl::Thumbstick, Vector2(0.75f, -0.25f));
    w.Step();
    EXPECT_EQ(record.Take(), (Events{"x:0.75", "y:-0.25"}));
    input.SetControl(InputDevice::LeftHand, InputControl::Thumbstick, Vector2(0.0f));
    w.Step();
    EXPECT_EQ(record.Take(), (Events{"x:0", "y:0"}));
}

/*
 * Checks that the hand animator eases its grip and pinch amounts towards scripted controller
 * values and writes them to the model's Animator. HandRig builds the hand, Press sets a control,
 * and each Step of the test world runs a frame, so a test presses, steps and then reads. The
 * expected values rest on a step of 12/72, or 1/6, per frame.
 */
#include "game/VRHandAnimator.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"
#include "engine/input/InputSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bl;
using bl::testing::TestWorld;

namespace {

std::string Assets() {
    // getenv returns null when the variable is unset; the fallback is relative to the working
    // directory.
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    return assets ? assets : "assets";
}

/// A right hand with the game's hand model (its animator blends open, grip and pinch poses), two
/// float actions on the right controller's grip and trigger, and the hand animator.
struct HandRig {
    TestWorld& w;
    GameObject* model = nullptr;
    Animator* animator = nullptr;
    InputActionReference* grip = nullptr;
    InputActionReference* pinch = nullptr;
    VRHandAnimator* hand = nullptr;

    HandRig(TestWorld& world, bool withPinch) : w(world) {
        // Comes before Instantiate, which asks for the "Hand" model by name.
        InstallSceneFiles(w.world(), Assets());
        GameObject& controller = w.Create("Right Hand");
        // Kept inactive until the fields below are assigned, so the hand animator first becomes
        // active with its animator and actions in place.
        controller.SetActive(false);
        grip = &Action(controller, "Grip", "<RightHand>/grip");
        // Otherwise pinch stays null and is handed to the component as null.
        if (withPinch)
            pinch = &Action(controller, "Pinch", "<RightHand>/trigger");
        hand = &controller.AddComponent<VRHandAnimator>();
        model = Instantiate(w.world(), "Hand", &controller.GetTransform());
        animator = model->GetComponent<Animator>();
        hand->animator = animator;
        hand->gripAction = grip;
        hand->pinchAction = pinch;
        controller.SetActive(true);
    }
    InputActionReference& Action(GameObject& on, const char* name, const char* binding) {
        GameObject& holder = w.CreateChild(on, name);
        auto& action = holder.AddComponent<InputActionReference>();
        action.actionType = InputActionType::Value;
        action.binding = binding;
        // Called only after the type and binding are set, as those are the values to apply.
        action.Apply();
        return action;
    }
    void Press(InputControl control, float value) {
        w.world().System<InputSystem>().Scripted().SetControl(InputDevice::RightHand, control, value);
    }
};

} // namespace

TEST(VRHandAnimator, EasesTowardsTheGripAtItsSpeedAndWritesTheAnimator) {
    TestWorld w;
    HandRig rig(w, true);
    ASSERT_NE(rig.animator, nullptr);
    EXPECT_TRUE(rig.grip->Action().IsEnabled()) << "enabled with the component";
    rig.Press(InputControl::Grip, 1.0f);
    const float step = 12.0f / 72.0f;
    for (int frame = 1; frame <= 6; ++frame) {
        w.Step();
        // After three frames 3/6 = 0.5, after six 1.0, where min caps it. The tolerance allows for
        // rounding in the repeated additions.
        EXPECT_NEAR(rig.hand->CurrentGrip(), std::min(1.0f, step * frame), 1e-5f) << "frame " << frame;
        EXPECT_FLOAT_EQ(rig.animator->GetFloat("GripAmount"), rig.hand->CurrentGrip());
    }
    EXPECT_FLOAT_EQ(rig.hand->CurrentGrip(), 1.0f) << "closed after 6 frames";
    EXPECT_FLOAT_EQ(rig.hand->CurrentPinch(), 0.0f);

    // 0.1 is less than one step of about 0.167, so the value must land on it without overshooting.
    rig.Press(InputControl::Trigger, 0.1f);
    w.Step();
    EXPECT_FLOAT_EQ(rig.hand->CurrentPinch(), 0.1f) << "reaches a near value exactly";
    EXPECT_FLOAT_EQ(rig.animator->GetFloat("PinchAmount"), 0.1f);
}

TEST(VRHandAnimator, WithoutAPinchActionThePinchEasesToZeroAndOtherParametersCanBeNamed) {
    TestWorld w;
    HandRig rig(w, false);
    rig.hand->pinchParameter = "GripAmount"; // both write one parameter: the pinch is written last
    rig.Press(InputControl::Grip, 1.0f);
    w.Step(10);
    EXPECT_FLOAT_EQ(rig.hand->CurrentGrip(), 1.0f);
    EXPECT_FLOAT_EQ(rig.hand->CurrentPinch(), 0.0f);
    // The grip alone would leave 1 here, so 0 shows that the pinch overwrote it.
    EXPECT_FLOAT_EQ(rig.animator->GetFloat("GripAmount"), 0.0f);
}

TEST(VRHandAnimator, DisablingStopsTheActionsAndKeepsTheValues) {
    TestWorld w;
    HandRig rig(w, true);
    rig.Press(InputControl::Grip, 1.0f);
    w.Step(3);
    const float held = rig.hand->CurrentGrip();
    // Three steps of 1/6 leave the hand half closed, so both a reset and further easing would be
    // noticed.
    ASSERT_NEAR(held, 0.5f, 1e-5f);
    rig.hand->SetEnabled(false);
    EXPECT_FALSE(rig.grip->Action().IsEnabled());
    EXPECT_FALSE(rig.pinch->Action().IsEnabled());
    w.Step(5);
    EXPECT_FLOAT_EQ(rig.hand->CurrentGrip(), held);
    rig.hand->SetEnabled(true);
    w.Step();
    // The grip is still pressed, so one frame leads from 0.5 to about 0.667.
    EXPECT_NEAR(rig.hand->CurrentGrip(), held + 12.0f / 72.0f, 1e-5f) << "resumes from where it was";
}

TEST(VRHandAnimator, TheFingersOfTheHandModelCloseWithTheGrip) {
    TestWorld w;
    HandRig rig(w, true);
    Transform* finger = rig.model->GetTransform().Find("Hand/Palm/Index1");
    ASSERT_NE(finger, nullptr);
    // Lets the animator pose the model before the open rotation is copied.
    w.Step(2);
    const Quaternion open = finger->LocalRotation();
    rig.Press(InputControl::Grip, 1.0f);
    // Closing takes six frames; the others leave the pose time to follow.
    w.Step(10);
    EXPECT_GT(math::Angle(finger->LocalRotation(), open), 30.0f) << "the index finger curls";
}

TEST(VRHandAnimator, IsRegisteredWithItsFieldsInTheirInspectorGroups) {
    TestWorld w;
    const TypeInfo* type = TypeRegistry::Get().Find("VRHandAnimator");
    ASSERT_NE(type, nullptr);
    const std::pair<const char*, const char*> groups[] = {
        {"animator", ""},
        {"gripAction", "Input"},
        {"pinchAction", "Input"},
        {"gripParameter", "Animator Parameters"},
        {"pinchParameter", "Animator Parameters"},
        {"animationSpeed", "Animator Parameters"},
    };
    for (const auto& [field, group] : groups) {
        // Stops the test on an unknown field, before the next line dereferences the result.
        ASSERT_NE(type->FindField(field), nullptr) << field;
        EXPECT_EQ(type->FindField(field)->group, group) << field;
    }
}

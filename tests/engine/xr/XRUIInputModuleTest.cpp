/*
 * Drives world-space buttons with XR hands and checks how hovering, pressing, releasing and
 * touching turn into button states and clicks. The rig points two hands at or away from a small
 * menu and counts clicks through the buttons' own listeners. Tests change a pose or control, step
 * the world so that the input module sees it, then compare the module's record of what a hand
 * hovers with the button's state and the counts. The order of press, aim and release matters,
 * since a ray click depends on where the press began as well as where it ended.
 */
#include "engine/xr/XRUIInputModule.h"

#include "XrTestRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/XRRayInteractor.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

namespace {

/// The rig with a near-far right hand and a ray left hand, both at (0, 1.5, 0.5) pointing along
/// +z, and a world-space canvas 2 m ahead with two buttons 0.4 m × 0.2 m at heights 1.5 and 1.1.
struct MenuRig : XrTestRig {
    MenuRig() {
        // The base rig's touch interactors are switched off so that the ray interactors added to
        // the same hand objects are the ones at work.
        left->SetEnabled(false);
        right->SetEnabled(false);
        nearFar = &hands[1]->AddComponent<NearFarInteractor>();
        nearFar->handedness = Handedness::Right;
        ray = &hands[0]->AddComponent<XRRayInteractor>();
        ray->handedness = Handedness::Left;
        module = &test.Create("Event System").AddComponent<XRUIInputModule>();
        GameObject& canvasObject = test.Create("Canvas", Vector3(0, 1.5f, 2));
        // Canvas units become metres at 0.002 each: a 200 by 100 button measures 0.4 m by 0.2 m,
        // and the -200 offset of "Quit" puts it 0.4 m below 1.5, at 1.1.
        canvasObject.GetTransform().SetLocalScale(Vector3(0.002f));
        canvasObject.AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
        play = &AddButton(canvasObject, "Play", 0.0f);
        quit = &AddButton(canvasObject, "Quit", -200.0f);
        // The listeners capture this rig's address, so the rig must stay where it was built; a
        // copy's buttons would still count into the original.
        play->onClick.Add([this] { ++playClicks; });
        quit->onClick.Add([this] { ++quitClicks; });
        Point(InputDevice::RightHand, Vector3(0, 1.5f, 0.5f), Vector3(0, 1.5f, 2));
        Point(InputDevice::LeftHand, Vector3(0, 1.5f, 0.5f), Vector3(5, 1.5f, 0.5f)); // away
        // Runs after both hands are aimed, so a test starts with the right hand already hovering
        // "Play".
        Step();
    }
    Button& AddButton(GameObject& canvas, const std::string& name, float y) {
        GameObject& object = test.CreateChild(canvas, name, Vector3(0, y, 0));
        auto& rect = object.AddComponent<RectTransform>();
        rect.width = 200;
        rect.height = 100;
        return object.AddComponent<Button>();
    }
    /// Puts a hand at `from`, pointing at `at`.
    void Point(InputDevice hand, const Vector3& from, const Vector3& at) {
        // The two points must differ: normalizing a zero vector gives no usable direction.
        input().SetPose(hand, from, math::LookRotation(glm::normalize(at - from)));
    }
    NearFarInteractor* nearFar = nullptr;
    XRRayInteractor* ray = nullptr;
    XRUIInputModule* module = nullptr;
    Button* play = nullptr;
    Button* quit = nullptr;
    int playClicks = 0;
    int quitClicks = 0;
};

} // namespace

TEST(XRUIInputModule, ARayHoversAndTheTriggerClicksOnRelease) {
    MenuRig rig;
    EXPECT_EQ(rig.module->HoveredBy(*rig.nearFar), rig.play);
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Hovered);
    EXPECT_EQ(rig.quit->State(), Button::ButtonState::Normal);

    rig.Trigger(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Pressed);
    EXPECT_EQ(rig.playClicks, 0) << "a click waits for the release";
    // Holding for more frames must neither click nor repeat; the release below makes the one
    // click.
    rig.Step(5);
    rig.Trigger(InputDevice::RightHand, 0.0f);
    rig.Step();
    EXPECT_EQ(rig.playClicks, 1);
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Hovered);

    // Pressed on one button, let go over the other: neither is clicked.
    rig.Trigger(InputDevice::RightHand, 1.0f);
    rig.Step();
    // The trigger is still held here, so the hover moves to "Quit" while the press belongs to
    // "Play".
    rig.Point(InputDevice::RightHand, Vector3(0, 1.5f, 0.5f), Vector3(0, 1.1f, 2));
    rig.Step();
    EXPECT_EQ(rig.module->HoveredBy(*rig.nearFar), rig.quit);
    rig.Trigger(InputDevice::RightHand, 0.0f);
    rig.Step();
    // Still the one click from the first press.
    EXPECT_EQ(rig.playClicks, 1);
    EXPECT_EQ(rig.quitClicks, 0);
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Normal);

    // The grip presses as well as the trigger.
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    rig.Grip(InputDevice::RightHand, 0.0f);
    rig.Step();
    EXPECT_EQ(rig.quitClicks, 1);
}

TEST(XRUIInputModule, APressAndReleaseWithinOneFrameStillClicks) {
    for (InputControl control : {InputControl::Trigger, InputControl::Grip}) {
        SCOPED_TRACE(ToString(control));
        // A fresh rig for each control starts the click count at zero and leaves no held input
        // behind.
        MenuRig rig;
        rig.input().SetControl(InputDevice::RightHand, control, 1.0f);
        // Both changes are queued before a step. If just the latest value were read, the control
        // would seem never to have moved; instead the press shows in one frame and the release in
        // the next.
        rig.input().SetControl(InputDevice::RightHand, control, 0.0f);
        rig.Step();
        EXPECT_EQ(rig.play->State(), Button::ButtonState::Pressed) << "the press shows for its frame";
        // On this hand the trigger feeds the activate input and the grip feeds the select input,
        // so each pass asks about its own.
        EXPECT_TRUE(control == InputControl::Trigger ? rig.nearFar->IsActivateInputPressed()
                                                     : rig.nearFar->IsSelectInputPressed());
        rig.Step();
        EXPECT_EQ(rig.playClicks, 1) << "clicked at the release, the next frame";
        EXPECT_EQ(rig.play->State(), Button::ButtonState::Hovered);
        rig.Step(3);
        EXPECT_EQ(rig.playClicks, 1);
    }
}

TEST(XRUIInputModule, ATriggerHeldBeforeReachingAButtonDoesNotClickIt) {
    MenuRig rig;
    // This ray meets the canvas plane at x = 3, far outside the button's half width of 0.2.
    rig.Point(InputDevice::RightHand, Vector3(0, 1.5f, 0.5f), Vector3(3, 1.5f, 2));
    rig.Step();
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Normal);
    rig.Trigger(InputDevice::RightHand, 1.0f);
    rig.Step();
    // The trigger stays down while the ray sweeps onto the button, so no press begins there and
    // the later release has nothing to complete.
    rig.Point(InputDevice::RightHand, Vector3(0, 1.5f, 0.5f), Vector3(0, 1.5f, 2));
    rig.Step();
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Hovered) << "hovered, not pressed";
    rig.Trigger(InputDevice::RightHand, 0.0f);
    rig.Step();
    EXPECT_EQ(rig.playClicks, 0);
}

TEST(XRUIInputModule, EveryKindOfRayHandWorksButtonsUnlessItCannotReach) {
    MenuRig rig;
    rig.Point(InputDevice::LeftHand, Vector3(0, 1.5f, 0.5f), Vector3(0, 1.1f, 2));
    rig.Step();
    // The module keeps a hover for each interactor: the left ray is on "Quit" while the right hand
    // stays on "Play".
    EXPECT_EQ(rig.module->HoveredBy(*rig.ray), rig.quit);
    rig.Trigger(InputDevice::LeftHand, 1.0f);
    rig.Step();
    rig.Trigger(InputDevice::LeftHand, 0.0f);
    rig.Step();
    EXPECT_EQ(rig.quitClicks, 1);

    // Far casting off: the near-far hand no longer points.
    rig.nearFar->SetEnableFarCasting(false);
    rig.Step();
    EXPECT_EQ(rig.module->HoveredBy(*rig.nearFar), nullptr);
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Normal);
    rig.nearFar->SetEnableFarCasting(true);

    // A solid wall between the hand and the canvas hides the buttons from its ray.
    GameObject& wall = rig.test.Create("Wall", Vector3(0, 1.5f, 1.2f));
    // The wall spans z = 1.15 to 1.25, between the hand at 0.5 and the canvas at 2.
    wall.AddComponent<BoxCollider>().size = Vector3(2, 2, 0.1f);
    rig.Step();
    EXPECT_EQ(rig.module->HoveredBy(*rig.nearFar), nullptr);
    rig.test.world().DestroyImmediate(&wall);
    rig.Step();
    // The hover coming back also shows that far casting was on again, so the wall alone had
    // blocked it.
    EXPECT_EQ(rig.module->HoveredBy(*rig.nearFar), rig.play);

    // A disabled hand leaves what it was over.
    rig.nearFar->SetEnabled(false);
    rig.Step();
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Normal);
}

TEST(XRUIInputModule, ATouchingHandClicksOnceAsTheTouchBegins) {
    MenuRig rig;
    // The hand is 5 cm short of the canvas and no trigger or grip is used: nearness alone makes
    // the click.
    rig.Point(InputDevice::RightHand, Vector3(0, 1.5f, 1.95f), Vector3(0, 1.5f, 3));
    rig.Step();
    EXPECT_EQ(rig.playClicks, 1);
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Pressed);
    rig.Step(10);
    EXPECT_EQ(rig.playClicks, 1) << "one click per touch";
    // At 30 cm from the canvas the touch has ended, which is what lets the next approach count as
    // a new one.
    rig.Point(InputDevice::RightHand, Vector3(0, 1.5f, 1.7f), Vector3(0, 1.5f, 3));
    rig.Step();
    EXPECT_EQ(rig.playClicks, 1) << "drawing back does not click again";
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Hovered) << "the ray still points at it";
    rig.Point(InputDevice::RightHand, Vector3(0, 1.5f, 1.95f), Vector3(0, 1.5f, 3));
    rig.Step();
    EXPECT_EQ(rig.playClicks, 2);

    rig.play->SetInteractable(false);
    rig.Point(InputDevice::RightHand, Vector3(0, 1.5f, 1.7f), Vector3(0, 1.5f, 3));
    rig.Step();
    // The same withdrawal and approach clicked a moment ago, so the unchanged count comes from the
    // button being disabled.
    rig.Point(InputDevice::RightHand, Vector3(0, 1.5f, 1.95f), Vector3(0, 1.5f, 3));
    rig.Step();
    EXPECT_EQ(rig.playClicks, 2) << "not interactable";
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Disabled);
}

TEST(XRUIInputModule, AButtonShownAgainUnderTheRayIsHoveredAfresh) {
    MenuRig rig;
    ASSERT_EQ(rig.play->State(), Button::ButtonState::Hovered);
    rig.play->GetGameObject().SetActive(false);
    rig.Step();
    // One step with the button hidden has to clear the hover.
    EXPECT_EQ(rig.module->HoveredBy(*rig.nearFar), nullptr);
    rig.play->GetGameObject().SetActive(true);
    rig.Step();
    EXPECT_EQ(rig.module->HoveredBy(*rig.nearFar), rig.play);
    // HoveredBy is the module's record and State the button's own; both must be set again, or the
    // button would look idle under a ray that is on it.
    EXPECT_EQ(rig.play->State(), Button::ButtonState::Hovered);
}

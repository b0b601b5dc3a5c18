/*
 * Checks three actions that change how a right hand interacts: putting an object into the hand by
 * call, swapping the hand's interaction layers, and switching between touch and ray. Each test
 * builds its own world through Grabbable and Hand, keeps raw pointers to the components made in
 * the callbacks, then calls the action directly and reads the interactor's state. Steps are run
 * where the tracked pose or the touched targets have to catch up before the next call.
 */
#include "toolkit/actions/ManuallySelectObject.h"
#include "toolkit/actions/SetInteractionLayer.h"
#include "toolkit/actions/ToggleRay.h"

#include "ActionRig.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/xr/XRGrabInteractable.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::MakeObject;
using bl::testing::TestWorld;

namespace {

// Builds a 10 cm box that can be grabbed. The body is kinematic, so gravity does not pull it away
// from `position` while the test steps.
XRGrabInteractable& Grabbable(TestWorld& w, const std::string& name, const Vector3& position,
                              bool active = true) {
    GameObject& object = w.Create(name, position);
    // Inactive while it is put together, so the collider size and the kinematic flag are set
    // before the object first becomes active.
    object.SetActive(false);
    object.AddComponent<BoxCollider>().size = Vector3(0.1f);
    auto& rigidbody = object.AddComponent<Rigidbody>();
    rigidbody.isKinematic = true;
    auto& grab = object.AddComponent<XRGrabInteractable>();
    object.SetActive(active);
    return grab;
}

/// A right hand tracked at `position` that touches within 5 cm.
template <class Add> GameObject& Hand(TestWorld& w, const Vector3& position, Add add) {
    // The pose is scripted as well as the component added, because the driver takes the hand's
    // place from the input device.
    w.world().System<InputSystem>().Scripted().SetPose(InputDevice::RightHand, position, math::Identity());
    return MakeObject(w, "Right Hand", [&](GameObject& o) {
        o.AddComponent<TrackedPoseDriver>().device = InputDevice::RightHand;
        auto& direct = o.AddComponent<XRDirectInteractor>();
        direct.touchRadius = 0.05f;
        // The caller gets the interactor inside the same callback, so it can set fields before it
        // adds an action that remembers them.
        add(o, direct);
    });
}

} // namespace

TEST(ManuallySelectObject, PutsTheObjectInTheHandAndTakesItAway) {
    TestWorld w;
    // Inactive and 4 m above the hand, far outside the 5 cm touch radius, so the selection below
    // can come from the call alone.
    XRGrabInteractable& tool = Grabbable(w, "Tool", {0, 5, 0}, false);
    XRDirectInteractor* hand = nullptr;
    ManuallySelectObject* action = nullptr;
    Hand(w, {0, 1, 0}, [&](GameObject& o, XRDirectInteractor& direct) {
        // Set before the action is added, since the mode found at that moment is the one expected
        // back after deselecting.
        direct.selectActionTrigger = InputTriggerType::Toggle;
        hand = &direct;
        action = &o.AddComponent<ManuallySelectObject>();
        action->interactable = &tool;
    });
    w.Step();
    action->ManuallySelect();
    EXPECT_TRUE(tool.GetGameObject().ActiveSelf());
    EXPECT_TRUE(hand->IsSelecting(tool));
    EXPECT_EQ(hand->selectActionTrigger, InputTriggerType::StateChange);
    w.Step(3);
    EXPECT_TRUE(hand->IsSelecting(tool)) << "held without the grip pressed";

    action->ManuallyDeselect();
    EXPECT_FALSE(hand->IsSelecting(tool));
    EXPECT_EQ(hand->selectActionTrigger, InputTriggerType::Toggle) << "the mode it had on creation";
    EXPECT_FALSE(tool.GetGameObject().ActiveSelf());
}

TEST(SetInteractionLayer, SwitchesToTheTargetLayersAndBackToThoseOnCreation) {
    TestWorld w;
    XRDirectInteractor* hand = nullptr;
    SetInteractionLayer* action = nullptr;
    Hand(w, {0, 1, 0}, [&](GameObject& o, XRDirectInteractor& direct) {
        // Must come before the action is added: these are the layers it later restores.
        direct.interactionLayers = 0b0101;
        hand = &direct;
        action = &o.AddComponent<SetInteractionLayer>();
        action->targetLayer = 0b1000;
    });
    action->SetTargetLayer();
    EXPECT_EQ(hand->interactionLayers, 0b1000u);
    // The target is read at each call, so a changed field takes effect at the next switch.
    action->targetLayer = 0b0010;
    action->ToggleTargetLayer(true);
    EXPECT_EQ(hand->interactionLayers, 0b0010u);
    // The hand is already on 0b0010 here. An action that remembered the layers before its latest
    // switch would go back to 0b0010 instead of 0b0101.
    action->SetTargetLayer();
    action->ToggleTargetLayer(false);
    EXPECT_EQ(hand->interactionLayers, 0b0101u) << "after several switches, the layers on creation";
    action->SetTargetLayer();
    action->SetOriginalLayer();
    EXPECT_EQ(hand->interactionLayers, 0b0101u);
    EXPECT_EQ(action->OriginalLayer(), 0b0101u);
}

TEST(ToggleRay, StartsInTouchModeAndKeepsItWhileTouchingUnlessForced) {
    for (bool forceToggle : {false, true}) {
        SCOPED_TRACE(forceToggle ? "forced" : "not forced");
        TestWorld w;
        // The box reaches from z = -0.03 to 0.07, so the hand at z = 0 starts inside it.
        Grabbable(w, "Cup", {0, 1, 0.02f});
        XRDirectInteractor* direct = nullptr;
        Hand(w, {0, 1, 0}, [&](GameObject&, XRDirectInteractor& d) { direct = &d; });
        XRRayInteractor* ray = nullptr;
        ToggleRay* action = nullptr;
        MakeObject(w, "Right Ray", [&](GameObject& o) {
            ray = &o.AddComponent<XRRayInteractor>();
            action = &o.AddComponent<ToggleRay>();
            action->directInteractor = direct;
            action->forceToggle = forceToggle;
        });
        EXPECT_FALSE(action->IsSwitched());
        EXPECT_FALSE(ray->Enabled());
        EXPECT_TRUE(direct->Enabled());
        // The list of touched targets is filled during a step; without this one the hand would not
        // yet count as touching.
        w.Step();
        ASSERT_FALSE(direct->ValidTargets().empty()) << "the hand touches the cup";

        action->ActivateRay();
        // Unforced, the touch blocks the switch and all three values stay as they were. Forced,
        // the ray comes on and the direct interactor goes off together.
        EXPECT_EQ(action->IsSwitched(), forceToggle);
        EXPECT_EQ(ray->Enabled(), forceToggle);
        EXPECT_EQ(direct->Enabled(), !forceToggle);

        action->DeactivateRay();
        EXPECT_FALSE(action->IsSwitched());
        EXPECT_TRUE(direct->Enabled());
        action->DeactivateRay(); // not switched: nothing
        EXPECT_TRUE(direct->Enabled());

        // Away from the cup the ray switches on either way.
        w.world().System<InputSystem>().Scripted().SetPose(InputDevice::RightHand, {0, 3, 0},
                                                           math::Identity());
        // Lets the hand reach its new pose, 2 m above the cup, and drop the cup from its targets
        // before the ray is asked for again.
        w.Step();
        ASSERT_TRUE(direct->ValidTargets().empty());
        action->ActivateRay();
        EXPECT_TRUE(action->IsSwitched());
        EXPECT_TRUE(ray->Enabled());
        EXPECT_FALSE(direct->Enabled());
    }
}

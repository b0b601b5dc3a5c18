#include "engine/xr/XRInteractionManager.h"

#include "XrTestRig.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRSimpleInteractable.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::InteractionRecorder;
using bl::testing::XrTestRig;
using Events = std::vector<std::string>;

TEST(XRInteractionManager, TouchHoversAndGripSelectsInOrder) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    InteractionRecorder recorder;
    recorder.Watch(ball);
    recorder.Watch(*rig.right);
    rig.Step();
    EXPECT_EQ(recorder.Take(), Events{});

    // Touch and grip in the same frame: the hover comes first.
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_EQ(recorder.Take(), (Events{"interactor.hoverEntered:Right Hand", "hoverEntered:Right Hand",
                                       "interactor.selectEntered:Right Hand", "firstSelectEntered:Right Hand",
                                       "selectEntered:Right Hand"}));
    EXPECT_TRUE(ball.IsHovered());
    EXPECT_EQ(ball.FirstInteractorSelecting(), rig.right);
    EXPECT_TRUE(rig.right->IsSelecting(ball));

    rig.Grip(InputDevice::RightHand, 0.0f);
    rig.Step();
    EXPECT_EQ(recorder.Take(), (Events{"interactor.selectExited:Right Hand", "selectExited:Right Hand",
                                       "lastSelectExited:Right Hand"}));
    EXPECT_FALSE(ball.IsSelected());

    rig.SetHand(InputDevice::RightHand, Vector3(5, 1, 0));
    rig.Step();
    EXPECT_EQ(recorder.Take(), (Events{"interactor.hoverExited:Right Hand", "hoverExited:Right Hand"}));
    EXPECT_FALSE(ball.IsHovered());
}

TEST(XRInteractionManager, SelectModeDecidesWhetherASecondHandTakesOver) {
    struct Case {
        InteractableSelectMode mode;
        Events secondGrab;
        Events firstRelease;
        Events secondRelease;
    };
    const Case cases[] = {
        {InteractableSelectMode::Single,
         {"selectExited:Left Hand", "lastSelectExited:Left Hand", "firstSelectEntered:Right Hand",
          "selectEntered:Right Hand"},
         {},
         {"selectExited:Right Hand", "lastSelectExited:Right Hand"}},
        {InteractableSelectMode::Multiple,
         {"selectEntered:Right Hand"},
         {"selectExited:Left Hand"},
         {"selectExited:Right Hand", "lastSelectExited:Right Hand"}},
    };
    for (const Case& c : cases) {
        XrTestRig rig;
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
        ball.selectMode = c.mode;
        rig.SetHand(InputDevice::LeftHand, Vector3(0, 1, 0.45f));
        rig.Grip(InputDevice::LeftHand, 1.0f);
        rig.Step();
        ASSERT_TRUE(ball.IsSelectedBy(*rig.left));

        InteractionRecorder recorder;
        recorder.Watch(ball);
        // The ball follows the left hand; bring the right hand to it.
        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.55f));
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        Events events = recorder.Take();
        std::erase_if(events, [](const std::string& e) { return e.rfind("hover", 0) == 0; });
        EXPECT_EQ(events, c.secondGrab) << static_cast<int>(c.mode);

        rig.Grip(InputDevice::LeftHand, 0.0f);
        rig.Step();
        EXPECT_EQ(recorder.Take(), c.firstRelease) << static_cast<int>(c.mode);
        rig.Grip(InputDevice::RightHand, 0.0f);
        rig.Step();
        EXPECT_EQ(recorder.Take(), c.secondRelease) << static_cast<int>(c.mode);
    }
}

TEST(XRInteractionManager, InteractionNeedsASharedLayer) {
    const struct {
        InteractionLayerMask interactor;
        InteractionLayerMask interactable;
        bool hovers;
    } cases[] = {{AllInteractionLayers, AllInteractionLayers, true},
                 {1u << 3, 1u << 3 | 1u, true},
                 {1u << 3, 1u << 4, false},
                 {NoInteractionLayers, AllInteractionLayers, false}};
    for (const auto& c : cases) {
        XrTestRig rig;
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
        rig.right->interactionLayers = c.interactor;
        ball.interactionLayers = c.interactable;
        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        EXPECT_EQ(ball.IsHovered(), c.hovers) << c.interactor << " " << c.interactable;
        EXPECT_EQ(ball.IsSelected(), c.hovers) << c.interactor << " " << c.interactable;
        // Changing the layers while selected ends the selection.
        rig.right->interactionLayers = NoInteractionLayers;
        rig.Step();
        EXPECT_FALSE(ball.IsSelected());
    }
}

namespace {
// Hoverable but refuses selection by the left hand.
struct RightHandOnly : XRSimpleInteractable {
    bool IsSelectableBy(XRBaseInteractor& interactor) override {
        return interactor.ObjectName() != "Left Hand";
    }
};
} // namespace

TEST(XRInteractionManager, AnInteractableMayRefuseSelection) {
    XrTestRig rig;
    GameObject& target = rig.test.Create("Handle", Vector3(0, 1, 0.5f));
    target.AddComponent<SphereCollider>().radius = 0.05f;
    auto& handle = target.AddComponent<RightHandOnly>();
    rig.SetHand(InputDevice::LeftHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::LeftHand, 1.0f);
    rig.Step();
    EXPECT_TRUE(handle.IsHoveredBy(*rig.left));
    EXPECT_FALSE(handle.IsSelected());
    // A request on behalf of the refused hand is refused as well.
    rig.manager->SelectEnter(*rig.left, handle);
    EXPECT_FALSE(handle.IsSelected());
    rig.manager->SelectEnter(*rig.right, handle);
    EXPECT_TRUE(handle.IsSelectedBy(*rig.right));
}

TEST(XRInteractionManager, ActivateInputActivatesWhatIsSelected) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    InteractionRecorder recorder;
    recorder.Watch(ball);
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Trigger(InputDevice::RightHand, 1.0f); // touching but not selecting: nothing to activate
    rig.Step();
    rig.Trigger(InputDevice::RightHand, 0.0f);
    rig.Step();
    recorder.Take();

    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    recorder.Take();
    rig.Trigger(InputDevice::RightHand, 1.0f);
    rig.Step(3);
    EXPECT_EQ(recorder.Take(), Events{"activated:Right Hand"});
    rig.Trigger(InputDevice::RightHand, 0.0f);
    rig.Step();
    EXPECT_EQ(recorder.Take(), Events{"deactivated:Right Hand"});
}

TEST(XRInteractionManager, DisablingEitherSideCancelsItsInteractions) {
    for (bool disableInteractor : {false, true}) {
        XrTestRig rig;
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
        InteractionRecorder recorder;
        recorder.Watch(ball);
        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        recorder.Take();
        if (disableInteractor)
            rig.right->SetEnabled(false);
        else
            ball.SetEnabled(false);
        EXPECT_EQ(recorder.Take(), (Events{"selectCanceled:Right Hand", "lastSelectExited:Right Hand",
                                           "hoverExited:Right Hand"}));
        EXPECT_FALSE(ball.IsSelected());
        EXPECT_FALSE(rig.right->HasSelection());
        rig.Step();
        EXPECT_FALSE(ball.IsSelected());
    }
}

TEST(XRInteractionManager, DestroyedInteractableLeavesNoDanglingState) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    ASSERT_TRUE(rig.right->IsSelecting(ball));
    rig.test.world().Destroy(&ball.GetGameObject());
    rig.Step(2);
    EXPECT_FALSE(rig.right->HasSelection());
    EXPECT_FALSE(rig.right->HasHover());
    EXPECT_EQ(rig.manager->InteractableCount(), 0u);
}

TEST(XRInteractionManager, ASelectionEndedInsideTheInteractorsHandlerIsNotAnnounced) {
    XrTestRig rig;
    XRGrabInteractable& ball = rig.Ball("Key", Vector3(0, 1, 0.5f));
    InteractionRecorder recorder;
    recorder.Watch(ball);
    int interactorExits = 0;
    rig.right->selectEntered.Add([&](const SelectEnterEventArgs& args) {
        args.manager->SelectExit(*args.interactorObject, *args.interactableObject);
    });
    rig.right->selectExited.Add([&](const SelectExitEventArgs&) { ++interactorExits; });
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_EQ(interactorExits, 1);
    EXPECT_EQ(recorder.Take(), Events{"hoverEntered:Right Hand"});
    EXPECT_FALSE(ball.IsSelected());
    EXPECT_FALSE(ball.IsGrabbed());
}

namespace {
struct ObjectTaker : Component {
    Object* taken = nullptr;
    void Take(Object* object) { taken = object; }
    static void Reflect(TypeBuilder<ObjectTaker>& type) { type.Operation("Take", &ObjectTaker::Take); }
};
} // namespace

TEST(XRInteractionManager, SceneBoundHooksPassTheInteractable) {
    XrTestRig rig;
    auto& registry = TypeRegistry::Get();
    registry.Register<ObjectTaker>("ObjectTaker");
    XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
    auto& taker = rig.test.Create("Taker").AddComponent<ObjectTaker>();
    const FieldInfo* hook = registry.TypeOf(ball)->FindField("selectEntered");
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook->hookArgument, ArgumentKind::Object);
    hook->bind(ball, HookBinding{&taker, registry.TypeOf(taker)->FindOperation("Take"), std::nullopt});
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_EQ(taker.taken, &ball);
}

TEST(XRInteractionManager, OneIsMadeWhenTheSceneHasNone) {
    bl::testing::TestWorld test;
    GameObject& object = test.Create("Button", Vector3(0));
    object.AddComponent<SphereCollider>();
    auto& first = object.AddComponent<XRSimpleInteractable>();
    auto& second = test.Create("Other").AddComponent<XRSimpleInteractable>();
    ASSERT_TRUE(first.RegisteredManager());
    EXPECT_EQ(first.RegisteredManager(), second.RegisteredManager());
    EXPECT_EQ(first.RegisteredManager()->ObjectName(), "XR Interaction Manager");
    EXPECT_EQ(first.interactionManager.Get(), first.RegisteredManager());
}

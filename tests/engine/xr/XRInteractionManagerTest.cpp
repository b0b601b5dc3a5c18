/*
 * Runs hands and interactables through the manager and checks which events fire, in which order,
 * and what state both sides are left in. A recorder collects the events as strings, with the
 * prefix "interactor." for those of the hand and the name of the hand after the colon; Take hands
 * over what has gathered and empties the recorder, so each comparison covers only the Steps since
 * the last one. Later tests destroy, disable or release objects in the middle of an interaction,
 * and the last ones check how an interactable finds or makes its manager.
 */
#include "engine/xr/XRInteractionManager.h"

#include "XrTestRig.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRSimpleInteractable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
    // The hand starts out of reach, so a frame without input must stay silent.
    EXPECT_EQ(recorder.Take(), Events{});

    // Touch and grip in the same frame: the hover comes first.
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    // For each change the hand's event comes before the ball's, and firstSelectEntered comes
    // before the selectEntered it belongs to.
    EXPECT_EQ(recorder.Take(), (Events{"interactor.hoverEntered:Right Hand", "hoverEntered:Right Hand",
                                       "interactor.selectEntered:Right Hand", "firstSelectEntered:Right Hand",
                                       "selectEntered:Right Hand"}));
    EXPECT_TRUE(ball.IsHovered());
    EXPECT_EQ(ball.FirstInteractorSelecting(), rig.right);
    EXPECT_TRUE(rig.right->IsSelecting(ball));

    rig.Grip(InputDevice::RightHand, 0.0f);
    rig.Step();
    // No hover event here: the open hand still touches the ball, and the hover ends only when the
    // hand moves away below. On the way out lastSelectExited follows selectExited, the reverse of
    // the entry.
    EXPECT_EQ(recorder.Take(), (Events{"interactor.selectExited:Right Hand", "selectExited:Right Hand",
                                       "lastSelectExited:Right Hand"}));
    EXPECT_FALSE(ball.IsSelected());

    rig.SetHand(InputDevice::RightHand, Vector3(5, 1, 0));
    rig.Step();
    EXPECT_EQ(recorder.Take(), (Events{"interactor.hoverExited:Right Hand", "hoverExited:Right Hand"}));
    EXPECT_FALSE(ball.IsHovered());
}

TEST(XRInteractionManager, SelectModeDecidesWhetherASecondHandTakesOver) {
    // Each list holds the ball's events for one step of the script: the right hand grabs while the
    // left holds, then the left opens, then the right.
    struct Case {
        InteractableSelectMode mode;
        Events secondGrab;
        Events firstRelease;
        Events secondRelease;
    };
    // In Single mode the left hand is put out before the right comes in, so the ball is free for a
    // moment and both the last and the first events fire; the left hand's later release then has
    // nothing to end. In Multiple mode the right hand joins a held ball, so there is no
    // firstSelectEntered, and lastSelectExited waits until the right hand leaves too.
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

        // Created only after the left hand's grab, so that grab's own events are not in the lists.
        InteractionRecorder recorder;
        recorder.Watch(ball);
        // The ball follows the left hand; bring the right hand to it.
        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.55f));
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        Events events = recorder.Take();
        // The right hand also starts to hover as it arrives, which is not the point here. The test
        // is for "hover" at the very start of the string, so select events stay. The later lists
        // are compared unfiltered.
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
    // One common bit is enough: 1u << 3 is 8 and 1u << 3 | 1u is 9, and 8 & 9 = 8 lets them meet,
    // while 8 & 16 = 0 keeps them apart. An empty mask shares nothing even with a full one.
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
        // The grip stays closed and the hand stays put, so the changed mask alone has to end the
        // selection in the next frame.
        rig.Step();
        EXPECT_FALSE(ball.IsSelected());
    }
}

namespace {
// Hoverable but refuses selection by the left hand.
struct RightHandOnly : XRSimpleInteractable {
    // Only the selection check is overridden, so the left hand can still hover. The choice goes by
    // the object's name, which has to match the name the rig gives its left hand.
    bool IsSelectableBy(XRBaseInteractor& interactor) override {
        return interactor.ObjectName() != "Left Hand";
    }
};
} // namespace

TEST(XRInteractionManager, AnInteractableMayRefuseSelection) {
    XrTestRig rig;
    GameObject& target = rig.test.Create("Handle", Vector3(0, 1, 0.5f));
    // A touch needs a collider to find. With radius 0.05 the hand at z 0.45 lies on the sphere's
    // surface.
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
    // The right hand was neither moved to the handle nor closed. A request needs no touch and no
    // grip, but it still has to pass IsSelectableBy.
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
    // Drops the events so far, so that the hover does not show up in the lists compared below.
    recorder.Take();

    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    recorder.Take();
    rig.Trigger(InputDevice::RightHand, 1.0f);
    // The trigger stays pulled for three frames but activates once: it is the press that counts,
    // not the held value.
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
        // Read without a Step, so the cancelling happens inside SetEnabled. The ball hears
        // selectCanceled in place of selectExited, but lastSelectExited still follows, so a
        // listener that waits for the ball to be free is told either way.
        EXPECT_EQ(recorder.Take(), (Events{"selectCanceled:Right Hand", "lastSelectExited:Right Hand",
                                           "hoverExited:Right Hand"}));
        EXPECT_FALSE(ball.IsSelected());
        EXPECT_FALSE(rig.right->HasSelection());
        // The grip is still closed at the ball; one more frame must not bring the selection back.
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
    // The ball reference must not be used from here on, so the checks below ask the hand and the
    // manager instead.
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
        // The hand's handlers run before the ball's, so the selection is already over when the
        // ball's turn comes. The ball then hears neither the entry nor the exit, while the hand,
        // which was told of the entry, gets one exit.
        args.manager->SelectExit(*args.interactorObject, *args.interactableObject);
    });
    rig.right->selectExited.Add([&](const SelectExitEventArgs&) { ++interactorExits; });
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_EQ(interactorExits, 1);
    // Only the ball is watched, and all it was told of is the hover.
    EXPECT_EQ(recorder.Take(), Events{"hoverEntered:Right Hand"});
    EXPECT_FALSE(ball.IsSelected());
    EXPECT_FALSE(ball.IsGrabbed());
}

namespace {
// Receives the object a hook passes on. Reflect makes Take available under its name, because a
// scene-bound hook looks up its target operation by name instead of taking a lambda.
struct ObjectTaker : Component {
    // Null until Take runs, so a hook that never fires fails the test as well.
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
    // The binding carries no value of its own in its last member, so Take gets the interactable
    // that the event is about.
    hook->bind(ball, HookBinding{&taker, registry.TypeOf(taker)->FindOperation("Take"), std::nullopt});
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    EXPECT_EQ(taker.taken, &ball);
}

TEST(XRInteractionManager, OneIsMadeWhenTheSceneHasNone) {
    // A bare world in place of the rig, because the rig brings its own manager.
    bl::testing::TestWorld test;
    GameObject& object = test.Create("Button", Vector3(0));
    object.AddComponent<SphereCollider>();
    auto& first = object.AddComponent<XRSimpleInteractable>();
    // Comes after the first has already had a manager made for it, so it must join that one and
    // not make another.
    auto& second = test.Create("Other").AddComponent<XRSimpleInteractable>();
    ASSERT_TRUE(first.RegisteredManager());
    EXPECT_EQ(first.RegisteredManager(), second.RegisteredManager());
    EXPECT_EQ(first.RegisteredManager()->ObjectName(), "XR Interaction Manager");
    // The public reference is filled in too, not just the registration.
    EXPECT_EQ(first.interactionManager.Get(), first.RegisteredManager());
}

namespace {
// The first two are events of the hand, the others of the ball. Hover, select and activate come in
// this order within a frame, so the choice of hook decides how much has been announced when the
// object is destroyed.
enum class Hook { InteractorHoverEntered, InteractorSelectEntered, HoverEntered, SelectEntered, Activated };
enum class Victim { Interactable, Interactor, Manager };

/// Calls `destroy` once, from the chosen hook of the ball or the hand.
void DestroyFrom(Hook hook, XRBaseInteractable& ball, XRBaseInteractor& hand, std::function<void()> destroy) {
    // The flag is shared through a pointer because the lambda is copied into the listener, and
    // copies made from it must agree on whether it has run. It is set before destroy is called, so
    // a call from within destroy does nothing.
    auto once = [destroy, done = std::make_shared<bool>(false)] {
        if (!*done) {
            *done = true;
            destroy();
        }
    };
    switch (hook) {
    case Hook::InteractorHoverEntered:
        hand.hoverEntered.Add([once](const HoverEnterEventArgs&) { once(); });
        break;
    case Hook::InteractorSelectEntered:
        hand.selectEntered.Add([once](const SelectEnterEventArgs&) { once(); });
        break;
    case Hook::HoverEntered:
        ball.hoverEntered.Add([once](const HoverEnterEventArgs&) { once(); });
        break;
    case Hook::SelectEntered:
        ball.selectEntered.Add([once](const SelectEnterEventArgs&) { once(); });
        break;
    case Hook::Activated:
        ball.activated.Add([once](const ActivateEventArgs&) { once(); });
        break;
    }
}
} // namespace

// Touch, grip and trigger in one frame run hover, select and activate one after the other; a
// handler destroys one party on the way. The destroyed party hears nothing more, the rest of the
// frame goes on without it, and its interactions end (cancelled) when it goes at the frame's end.
TEST(XRInteractionManager, DestroyInsideAHandlerSkipsTheDestroyedForTheRestOfTheFrame) {
    // Pairs the event that triggers the destruction with the party that is destroyed by it.
    struct Case {
        Hook hook;
        Victim victim;
        Events frame; // events of the frame, its end included
    };
    const std::string I = "interactor.";
    // An exit goes only to a side that was told of the entry. If the ball goes inside the hand's
    // hoverEntered, the ball never hears of the hover and only the hand gets an exit; if it goes
    // inside the hand's selectEntered, the ball gets a hoverExited but no select event. A
    // selection the ball did hear of ends with selectCanceled for the ball, while the hand gets a
    // plain selectExited. When the hand is destroyed, the exits no longer have an interactor to
    // name and read "none".
    const Case cases[] = {
        {Hook::InteractorHoverEntered,
         Victim::Interactable,
         {I + "hoverEntered:Right Hand", I + "hoverExited:Right Hand"}},
        {Hook::InteractorSelectEntered,
         Victim::Interactable,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "selectEntered:Right Hand",
          I + "selectExited:Right Hand", I + "hoverExited:Right Hand", "hoverExited:Right Hand"}},
        {Hook::HoverEntered,
         Victim::Interactable,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "hoverExited:Right Hand",
          "hoverExited:Right Hand"}},
        {Hook::Activated,
         Victim::Interactable,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "selectEntered:Right Hand",
          "firstSelectEntered:Right Hand", "selectEntered:Right Hand", "activated:Right Hand",
          I + "selectExited:Right Hand", "selectCanceled:Right Hand", "lastSelectExited:Right Hand",
          I + "hoverExited:Right Hand", "hoverExited:Right Hand"}},
        {Hook::HoverEntered,
         Victim::Interactor,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "hoverExited:none",
          "hoverExited:none"}},
        {Hook::InteractorSelectEntered,
         Victim::Interactor,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "selectEntered:Right Hand",
          I + "selectExited:none", I + "hoverExited:none", "hoverExited:none"}},
        {Hook::SelectEntered,
         Victim::Interactor,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "selectEntered:Right Hand",
          "firstSelectEntered:Right Hand", "selectEntered:Right Hand", I + "selectExited:none",
          "selectCanceled:none", "lastSelectExited:none", I + "hoverExited:none", "hoverExited:none"}},
        {Hook::HoverEntered,
         Victim::Manager,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "hoverExited:Right Hand",
          "hoverExited:Right Hand"}},
        {Hook::InteractorSelectEntered,
         Victim::Manager,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "selectEntered:Right Hand",
          I + "selectExited:Right Hand", I + "hoverExited:Right Hand", "hoverExited:Right Hand"}},
        {Hook::Activated,
         Victim::Manager,
         {I + "hoverEntered:Right Hand", "hoverEntered:Right Hand", I + "selectEntered:Right Hand",
          "firstSelectEntered:Right Hand", "selectEntered:Right Hand", "activated:Right Hand",
          I + "selectExited:Right Hand", "selectCanceled:Right Hand", "lastSelectExited:Right Hand",
          I + "hoverExited:Right Hand", "hoverExited:Right Hand"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "hook " << static_cast<int>(c.hook) << ", victim " << static_cast<int>(c.victim));
        XrTestRig rig;
        XRGrabInteractable& ball = rig.Ball("Ball", Vector3(0, 1, 0.5f));
        // The refs turn false once their object is gone, so they can be asked after the
        // destruction, when the plain references and pointers may no longer be used.
        const Ref<XRGrabInteractable> ballRef(&ball);
        const Ref<XRDirectInteractor> handRef(rig.right);
        const Ref<XRInteractionManager> oldManager(rig.manager);
        InteractionRecorder recorder;
        recorder.Watch(ball);
        recorder.Watch(*rig.right);
        // In each case a whole game object is destroyed, not just the component. The entry
        // hands[1] is the right hand, the one that handRef points to.
        Object* victim = c.victim == Victim::Interactable ? static_cast<Object*>(&ball.GetGameObject())
                         : c.victim == Victim::Interactor
                             ? static_cast<Object*>(rig.hands[1])
                             : static_cast<Object*>(&rig.manager->GetGameObject());
        World& world = rig.test.world();
        DestroyFrom(c.hook, ball, *rig.right, [&world, victim] { world.Destroy(victim); });
        rig.Step();
        // Runs one frame before the hand arrives and drops its events, so the list below starts
        // with the touch.
        recorder.Take();

        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Trigger(InputDevice::RightHand, 1.0f);
        // One Step covers all of it: the hover, select and activate events up to the destruction,
        // and the exits when the object goes at the end of the frame.
        rig.Step();
        EXPECT_EQ(recorder.Take(), c.frame);
        // Further frames with the grip and trigger still closed show that the survivors run on
        // without the destroyed party.
        rig.Step(2);

        // Each branch asks only the parties that are still alive. ASSERT stops the test where
        // going on would use an object that should be gone or a manager that is not there.
        switch (c.victim) {
        case Victim::Interactable:
            ASSERT_FALSE(ballRef);
            EXPECT_TRUE(handRef->InteractablesHovered().empty());
            EXPECT_TRUE(handRef->InteractablesSelected().empty());
            EXPECT_EQ(rig.manager->InteractableCount(), 0u);
            break;
        case Victim::Interactor:
            ASSERT_FALSE(handRef);
            EXPECT_TRUE(ball.InteractorsHovering().empty());
            EXPECT_TRUE(ball.InteractorsSelecting().empty());
            EXPECT_FALSE(ball.IsGrabbed());
            // The rig has two hands and one was destroyed, so 2 - 1 = 1 is left.
            EXPECT_EQ(rig.manager->InteractorCount(), 1u) << "the left hand";
            break;
        case Victim::Manager:
            // Both live on, find a manager again and work with it.
            ASSERT_FALSE(oldManager);
            // The ref is used in place of rig.manager, which still points to the destroyed
            // manager.
            ASSERT_TRUE(handRef->RegisteredManager());
            EXPECT_EQ(handRef->RegisteredManager(), ball.RegisteredManager());
            // The hover comes back by itself, since the hand is still at the ball. For the
            // selection the grip is opened for a frame and closed again, so that the new manager
            // sees a fresh press.
            EXPECT_TRUE(handRef->IsHovering(ball));
            rig.Grip(InputDevice::RightHand, 0.0f);
            rig.Step();
            rig.Grip(InputDevice::RightHand, 1.0f);
            rig.Step();
            EXPECT_TRUE(handRef->IsSelecting(ball));
            break;
        }
    }
}

// Interactables take the manager a walk of the loaded scenes meets first (the world keeps a list
// of its managers, so one candidate costs no walk, but the walk's order still decides).
TEST(XRInteractionManager, InteractablesTakeTheFirstUsableManagerInSceneOrder) {
    struct Case {
        const char* name;
        // Builds the managers; returns the one an interactable must take (nullptr: a new one).
        std::function<XRInteractionManager*(bl::testing::TestWorld&)> build;
    };
    const Case cases[] = {
        {"the only one",
         [](bl::testing::TestWorld& t) { return &t.Create("Manager").AddComponent<XRInteractionManager>(); }},
        {"the first in scene order, not the first made",
         [](bl::testing::TestWorld& t) {
             // Early is made before Late, but the manager on its child is made after Late's. The
             // walk goes down into Early's child before it reaches Late, so the manager made
             // second wins.
             GameObject& early = t.Create("Early");
             t.Create("Late").AddComponent<XRInteractionManager>();
             return &t.CreateChild(early, "Child").AddComponent<XRInteractionManager>();
         }},
        {"an enabled one before a disabled one",
         [](bl::testing::TestWorld& t) {
             // It comes first in scene order, so only its being disabled makes the interactable
             // pass it over.
             t.Create("Off").AddComponent<XRInteractionManager>().SetEnabled(false);
             return &t.Create("On").AddComponent<XRInteractionManager>();
         }},
        {"one active itself under an inactive parent, when none is active",
         [](bl::testing::TestWorld& t) {
             GameObject& parent = t.Create("Parent");
             auto& manager = t.CreateChild(parent, "Child").AddComponent<XRInteractionManager>();
             // Switched off after the manager was added. The manager's own object stays active in
             // itself, and as no better candidate exists it is taken rather than a new one made.
             parent.SetActive(false);
             return &manager;
         }},
        {"a new one beside a destroyed one",
         [](bl::testing::TestWorld& t) -> XRInteractionManager* {
             GameObject& gone = t.Create("Gone");
             gone.AddComponent<XRInteractionManager>();
             // No Step follows, so the object is destroyed but may not have gone yet. A manager in
             // that state must not be taken, which is why a new one is expected.
             t.world().Destroy(&gone);
             return nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare world again, so that the managers from build are the only ones there.
        bl::testing::TestWorld t;
        XRInteractionManager* expected = c.build(t);
        // Made after the managers, because the interactable picks its manager as it is added; no
        // Step is needed before asking for it.
        auto& interactable = t.Create("Button").AddComponent<XRSimpleInteractable>();
        XRInteractionManager* taken = interactable.RegisteredManager();
        ASSERT_NE(taken, nullptr);
        if (expected)
            EXPECT_EQ(taken, expected) << "took '" << taken->ObjectName() << "'";
        else
            EXPECT_EQ(taken->ObjectName(), "XR Interaction Manager");
        EXPECT_TRUE(taken->IsRegistered(interactable));
        // A count of exactly 1 shows that the interactable was registered once and that nothing
        // else came with it.
        EXPECT_EQ(taken->InteractableCount(), 1u);
    }
}

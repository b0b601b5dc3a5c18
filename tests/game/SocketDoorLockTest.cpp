/*
 * Plays a key, a socket and a turn handle against a door lock, from insertion through the timed
 * turn to the door's animation and sound. The fixture builds the scene, and AddLock then adds the
 * lock with its fields set and runs one frame; only after that can a test insert the key, use the
 * handle and step the world. Insertion, removal and selection go through the interaction manager,
 * while activation raises the handle's event directly. Results are read from the lock's state, the
 * pivot's rotation, the one-shots still playing and the log.
 */
#include "game/SocketDoorLock.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestClips.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XRSimpleInteractable.h"
#include "engine/xr/XRSocketInteractor.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// The step length used to turn times into frame counts: the default turn of 0.35 s is 25.2 frames,
// so it needs 26.
constexpr float Frame = 1.0f / 72.0f;

// Builds a two-state door that goes from "Closed" to "Open" on one trigger. The trigger's name is
// a parameter so that a test can build a door that lacks the one the lock fires. The check inside
// is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
std::shared_ptr<const AnimatorController> DoorController(World& world, const char* trigger = "Open") {
    std::string error;
    // The name is spliced in twice, as the declared parameter and in the transition's condition;
    // the two must agree, or the condition would refer to an undeclared trigger.
    const std::string text = std::string(R"({ "parameters": [ { "name": ")") + trigger +
                             R"(", "type": "trigger" } ], "states": [ { "name": "Closed", "transitions": [
                             { "to": "Open", "conditions": [ { "parameter": ")" +
                             trigger + R"(" } ] } ] }, { "name": "Open" } ] })";
    auto controller =
        AnimatorController::Parse(world.Assets(), text, "animation/test-door.controller.json", error);
    EXPECT_NE(controller, nullptr) << error;
    return controller;
}

// Counts the one-shots of `clip` that a source has started and still plays.
int OneShotsOf(const AudioSource* source, const std::shared_ptr<const AudioClip>& clip) {
    // A null source counts as zero, so a missing source fails an expected count instead of
    // crashing. Clips are compared by pointer, so pass the very clip object that was given to the
    // lock.
    int count = 0;
    if (source)
        for (const AudioVoice& voice : source->OneShots())
            count += voice.clip == clip ? 1 : 0;
    return count;
}

// Degrees the pivot has turned about its local up axis from identity.
float TurnedDegrees(const Transform& pivot) {
    // This is the angle between the whole rotation and identity and says nothing about the axis.
    // With a rest pose other than identity, compare quaternions instead, as the rest pose test
    // does.
    return math::Angle(math::Identity(), pivot.LocalRotation());
}

// A door with an animator, a lock on a socket with a key pivot, a key model and a turn handle, a
// loose key (collider, rigid body, grab interactable) under a "Table" parent, and a hand.
struct LockFixture {
    // Members are initialised in declaration order, whatever the constructor's list says. The
    // world must therefore come first, and each object before the components and children made
    // from it.
    TestWorld w;
    XRInteractionManager& manager;
    XRDirectInteractor& hand;
    GameObject& door;
    Animator& doorAnimator;
    GameObject& lockObject;
    XRSocketInteractor& socket;
    GameObject& pivot;
    GameObject& keyModel;
    XRSimpleInteractable& turn;
    GameObject& table;
    GameObject& key;
    Rigidbody& keyBody;
    SphereCollider& keyCollider;
    XRGrabInteractable& keyGrab;
    SocketDoorLock* lock = nullptr;
    std::shared_ptr<const AudioClip> insert = bl::testing::ToneClip(0.2f, 8000, 300.0f, 0.5f, "insert");
    std::shared_ptr<const AudioClip> twist = bl::testing::ToneClip(0.3f, 8000, 500.0f, 0.5f, "twist");
    std::shared_ptr<const AudioClip> creak = bl::testing::ToneClip(1.5f, 8000, 90.0f, 0.5f, "creak");

    LockFixture()
        : manager(w.Create("XR Interaction Manager").AddComponent<XRInteractionManager>()),
          hand(w.Create("Hand", {0, 1, -1}).AddComponent<XRDirectInteractor>()),
          door(w.Create("Door", {0, 0, 2})), doorAnimator(door.AddComponent<Animator>()),
          lockObject(w.Create("Lock", {0, 1, 2})), socket(lockObject.AddComponent<XRSocketInteractor>()),
          pivot(w.CreateChild(lockObject, "Key Pivot")), keyModel(w.CreateChild(pivot, "Key Model")),
          turn(AddTurn(w.CreateChild(lockObject, "Turn Handle", {0, 0, -0.05f}))),
          table(w.Create("Table", {3, 0, 0})), key(w.CreateChild(table, "Key", {0, 0.8f, 0})),
          keyBody(key.AddComponent<Rigidbody>()), keyCollider(key.AddComponent<SphereCollider>()),
          keyGrab(key.AddComponent<XRGrabInteractable>()) {
        doorAnimator.runtimeAnimatorController = DoorController(w.world());
        keyCollider.radius = 0.03f;
        // Without gravity the loose key does not fall while frames are stepped; the reset test
        // turns gravity back on for itself.
        keyBody.useGravity = false;
        // AddLock sets no pivot on the lock, so the lock has to find the pivot through this attach
        // transform.
        socket.attachTransform = &pivot.GetTransform();
    }
    // Static because it runs inside the constructor's initialiser list, before the fixture is
    // complete; it works only on the object passed in.
    static XRSimpleInteractable& AddTurn(GameObject& object) {
        object.AddComponent<SphereCollider>().radius = 0.02f;
        return object.AddComponent<XRSimpleInteractable>();
    }
    // Adds the lock the way the scene sets it up (`configure` may change fields first) and runs
    // one frame.
    template <class F> SocketDoorLock& AddLock(F&& configure) {
        // While the object is inactive, the new component's creation and enabling are held back,
        // so they run at SetActive(true) with the fields filled in. The socket sits on the same
        // object and is switched off and on along with it.
        lockObject.SetActive(false);
        lock = &lockObject.AddComponent<SocketDoorLock>();
        lock->turnInteractable = &turn;
        lock->insertedKeyVisual = &keyModel;
        lock->doorAnimator = &doorAnimator;
        lock->insertSound = insert;
        lock->twistSound = twist;
        lock->doorOpenSound = creak;
        // Runs after the defaults above, so a test can override those as well as set other fields.
        configure(*lock);
        lockObject.SetActive(true);
        w.Step();
        return *lock;
    }
    SocketDoorLock& AddLock() {
        return AddLock([](SocketDoorLock&) {});
    }
    // The selection is made directly through the manager, so the key need not be near the socket:
    // it lies on the table at x = 3 while the lock is at x = 0.
    void InsertKey(XRGrabInteractable& which) { manager.SelectEnter(socket, which); }
    void InsertKey() { InsertKey(keyGrab); }
    void PullKeyOut() { manager.SelectExit(socket, keyGrab); }
    void SelectTurn() {
        // Lets go first if the hand still holds the handle from an earlier call, so that each call
        // makes a new selection for the lock to hear.
        if (turn.IsSelectedBy(hand))
            manager.SelectExit(hand, turn);
        manager.SelectEnter(hand, turn);
    }
    // Raises the event without asking the manager or looking at whether the handle is enabled. The
    // lock's listener is therefore reached even with the handle off, and the lock's own state has
    // to decide.
    void ActivateTurn() {
        ActivateEventArgs args;
        args.interactorObject = &hand;
        args.interactableObject = &turn;
        turn.activated.Invoke(args);
    }
    AudioSource* LockAudio() { return lock->lockAudioSource.Get(); }
    AudioSource* DoorAudio() { return lock->doorAudioSource.Get(); }
    // Steps until the lock opens; the number of frames it took (-1 if it never did in 2 s).
    int FramesUntilUnlocked() {
        // 144 frames of 1/72 s make the 2 s limit. The check follows the step, so the result is at
        // least 1, even if the lock was already open before the call; callers test for a value
        // above 0.
        for (int frame = 1; frame <= 144; ++frame) {
            w.Step();
            if (lock->IsUnlocked())
                return frame;
        }
        return -1;
    }
};

} // namespace

TEST(SocketDoorLock, CreationFindsTheSocketAndMakesTheSoundSourcesAndHidesTheTurnAndKeyModel) {
    LockFixture f;
    SocketDoorLock& lock = f.AddLock();
    EXPECT_EQ(lock.socketInteractor.Get(), &f.socket);
    EXPECT_EQ(lock.keyTurnPivot.Get(), &f.pivot.GetTransform()); // the socket's attach transform
    EXPECT_FALSE(f.keyModel.ActiveSelf());
    EXPECT_FALSE(f.turn.Enabled());
    ASSERT_NE(f.LockAudio(), nullptr);
    ASSERT_NE(f.DoorAudio(), nullptr);
    EXPECT_EQ(f.LockAudio()->ObjectName(), "LockAudio");
    // Each source is a child of the object it sounds for, the lock or the door, so it moves along
    // with that object.
    EXPECT_EQ(&f.LockAudio()->GetTransform().Parent()->GetGameObject(), &f.lockObject);
    EXPECT_EQ(f.DoorAudio()->ObjectName(), "DoorAudio");
    EXPECT_EQ(&f.DoorAudio()->GetTransform().Parent()->GetGameObject(), &f.door);
    for (const AudioSource* source : {f.LockAudio(), f.DoorAudio()}) {
        EXPECT_FALSE(source->playOnAwake);
        EXPECT_FALSE(source->loop);
        EXPECT_EQ(source->spatialBlend, 1.0f);
        EXPECT_EQ(source->dopplerLevel, 0.0f);
        EXPECT_FLOAT_EQ(source->minDistance, 0.1f);
        EXPECT_FLOAT_EQ(source->maxDistance, 10.0f);
        EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Logarithmic);
    }
}

TEST(SocketDoorLock, AnInsertedKeyIsCapturedIntoTheKeyhole) {
    LockFixture f;
    // The body starts out movable and in motion, so the kinematic flag and zero velocity checked
    // below must come from the capture.
    f.keyBody.isKinematic = false;
    f.keyBody.SetLinearVelocity({1, 0, 0});
    SocketDoorLock& lock = f.AddLock();
    f.InsertKey();
    EXPECT_EQ(OneShotsOf(f.LockAudio(), f.insert), 1);
    // The forced release of the socket neither clears the key nor counts as pulling it out.
    EXPECT_EQ(lock.CurrentInsertedKey(), &f.keyGrab);
    EXPECT_TRUE(lock.HasCapturedKey());
    EXPECT_FALSE(f.socket.HasSelection());
    EXPECT_FALSE(f.socket.Enabled());
    EXPECT_FALSE(f.key.ActiveSelf());
    EXPECT_FALSE(f.keyGrab.Enabled());
    EXPECT_FALSE(f.keyCollider.Enabled());
    EXPECT_TRUE(f.keyBody.IsKinematic());
    EXPECT_FALSE(f.keyBody.UseGravity());
    EXPECT_EQ(f.keyBody.LinearVelocity(), Vector3(0.0f));
    // The real key is inactive now, and the model under the pivot stands in for it; this is what
    // visibly turns.
    EXPECT_TRUE(f.keyModel.ActiveSelf());
    EXPECT_TRUE(f.turn.Enabled());
    // Insertion alone must not start the turn, however long the key sits there.
    f.w.Step(5);
    EXPECT_FALSE(lock.IsTurning());
    EXPECT_FALSE(lock.IsUnlocked());
    EXPECT_FLOAT_EQ(TurnedDegrees(f.pivot.GetTransform()), 0.0f);
}

TEST(SocketDoorLock, OneSelectOrActivateTurnsTheKeyNinetyDegreesInAboutAThirdOfASecondAndOpensTheDoor) {
    for (const bool activate : {false, true}) {
        SCOPED_TRACE(activate ? "activate" : "select");
        LockFixture f;
        SocketDoorLock& lock = f.AddLock();
        f.InsertKey();
        if (activate)
            f.ActivateTurn();
        else
            f.SelectTurn();
        EXPECT_TRUE(lock.IsTurning());
        EXPECT_FALSE(f.turn.Enabled());
        EXPECT_EQ(OneShotsOf(f.LockAudio(), f.twist), 1);

        // Read before any step, and still expected to be above 0 below: the turn takes its first
        // pass inside the select or activate call. Entry i is therefore the angle after i + 1
        // passes.
        std::vector<float> angles{TurnedDegrees(f.pivot.GetTransform())};
        int unlockedAt = -1;
        // The limit of 40 leaves room beyond the expected 26 steps, so a late unlock is reported
        // with its real frame. In every frame before the unlock the door must still be closed.
        for (int frame = 1; frame <= 40 && unlockedAt < 0; ++frame) {
            f.w.Step();
            angles.push_back(TurnedDegrees(f.pivot.GetTransform()));
            if (lock.IsUnlocked())
                unlockedAt = frame;
            else
                EXPECT_STREQ(std::string(f.doorAnimator.CurrentStateName()).c_str(), "Closed");
        }
        // The first frame at or after 0.35 s.
        EXPECT_EQ(unlockedAt, static_cast<int>(std::ceil(0.35f / Frame)));
        for (std::size_t i = 1; i < angles.size(); ++i)
            EXPECT_GE(angles[i], angles[i - 1] - 1e-3f) << "frame " << i;
        // Eased: the first step moves far less than an even share of the turn.
        EXPECT_LT(angles[0], 90.0f * Frame / 0.35f * 0.5f);
        EXPECT_GT(angles[0], 0.0f);
        // Half way through time is half way through the turn (3t² − 2t³ at 0.5).
        const std::size_t middle = static_cast<std::size_t>(std::lround(0.175f / Frame)) - 1;
        // Adds the pass made inside the call back to the index. 0.175 s is 12.6 frames, rounded to
        // 13, so middle is 12 and t is 13 / 25.2, about 0.516. The eased angle there is about 47.1
        // degrees rather than exactly 45, which is why the expectation is computed from t.
        const float tMiddle = (static_cast<float>(middle) + 1.0f) * Frame / 0.35f;
        EXPECT_NEAR(angles[middle], 90.0f * math::EaseInOut(tMiddle), 0.05f);
        const Quaternion expected = math::AngleAxis(90.0f, math::Up());
        EXPECT_NEAR(math::Angle(f.pivot.GetTransform().LocalRotation(), expected), 0.0f, 0.05f);
        EXPECT_FALSE(lock.IsTurning());
        EXPECT_EQ(f.doorAnimator.CurrentStateName(), "Open");
        EXPECT_EQ(OneShotsOf(f.DoorAudio(), f.creak), 1);
        EXPECT_FALSE(f.turn.Enabled());
    }
}

TEST(SocketDoorLock, SelectingOrActivatingAgainDuringTheTurnOrAfterTheUnlockDoesNothing) {
    LockFixture f;
    SocketDoorLock& lock = f.AddLock();
    f.InsertKey();
    f.SelectTurn();
    f.w.Step(10);
    const float angle = TurnedDegrees(f.pivot.GetTransform());
    // The handle is off during the turn, but the raised event reaches the lock regardless, so the
    // lock itself must refuse a second start.
    f.ActivateTurn();
    f.turn.SetEnabled(true); // even with the handle forced back on
    f.SelectTurn();
    // A second start would have added another twist sound; the angle below shows that the turn was
    // not started over either.
    EXPECT_EQ(OneShotsOf(f.LockAudio(), f.twist), 1);
    EXPECT_NEAR(TurnedDegrees(f.pivot.GetTransform()), angle, 1e-4f);
    ASSERT_GT(f.FramesUntilUnlocked(), 0);
    f.ActivateTurn();
    f.SelectTurn();
    f.w.Step(30);
    EXPECT_EQ(OneShotsOf(f.LockAudio(), f.twist), 0); // played out, none started again
    EXPECT_FALSE(lock.IsTurning());
    EXPECT_TRUE(lock.IsUnlocked());
}

TEST(SocketDoorLock, OnlyTheRequiredKeyOpensTheLock) {
    LockFixture f;
    GameObject& torch = f.w.Create("Torch", {-3, 1, 0});
    torch.AddComponent<SphereCollider>().radius = 0.03f;
    XRGrabInteractable& torchGrab = torch.AddComponent<XRGrabInteractable>();
    // The other tests leave requiredKey unset, and the lock then takes the key without comparing
    // it.
    SocketDoorLock& lock = f.AddLock([&](SocketDoorLock& l) { l.requiredKey = &f.keyGrab; });
    f.InsertKey(torchGrab);
    EXPECT_EQ(OneShotsOf(f.LockAudio(), f.insert), 0);
    EXPECT_EQ(lock.CurrentInsertedKey(), nullptr);
    EXPECT_FALSE(lock.HasCapturedKey());
    EXPECT_TRUE(f.socket.IsSelecting(torchGrab)); // the socket keeps holding it
    EXPECT_FALSE(f.turn.Enabled());
    // The event gets through although the handle is off, so this checks that a lock without an
    // accepted key does not turn.
    f.ActivateTurn();
    f.w.Step(30);
    EXPECT_FALSE(lock.IsUnlocked());
    EXPECT_TRUE(f.w.log().Messages().empty());
    // The wrong key leaving is ignored too; the right one then opens the lock.
    f.manager.SelectExit(f.socket, torchGrab);
    f.InsertKey();
    EXPECT_EQ(OneShotsOf(f.LockAudio(), f.insert), 1);
    f.SelectTurn();
    EXPECT_GT(f.FramesUntilUnlocked(), 0);
}

TEST(SocketDoorLock, WithoutCapturePullingTheKeyOutMidTurnStopsItAndSnapsThePivotBack) {
    for (const bool resetWhenRemoved : {true, false}) {
        SCOPED_TRACE(resetWhenRemoved ? "reset when removed" : "left where it was");
        LockFixture f;
        SocketDoorLock& lock = f.AddLock([&](SocketDoorLock& l) {
            // Without capture the key stays active and selected by the socket, so pulling it out
            // is a genuine release that the lock has to act on.
            l.captureKeyIntoLockOnInsert = false;
            l.resetKeyTurnWhenRemoved = resetWhenRemoved;
        });
        f.InsertKey();
        EXPECT_FALSE(lock.HasCapturedKey());
        EXPECT_TRUE(f.socket.IsSelecting(f.keyGrab));
        EXPECT_TRUE(f.key.ActiveSelf());
        f.SelectTurn();
        // 12 steps plus the pass inside the select call make t about 0.516, or some 47 degrees.
        // That is far enough from both ends to tell a snap back from a pivot left where it was.
        f.w.Step(12);
        const float midTurn = TurnedDegrees(f.pivot.GetTransform());
        ASSERT_GT(midTurn, 10.0f);
        f.PullKeyOut();
        EXPECT_EQ(lock.CurrentInsertedKey(), nullptr);
        EXPECT_FALSE(lock.IsTurning());
        EXPECT_FALSE(f.turn.Enabled());
        EXPECT_NEAR(TurnedDegrees(f.pivot.GetTransform()), resetWhenRemoved ? 0.0f : midTurn, 1e-3f);
        // Longer than the rest of the turn, so a turn that had only been hidden from IsTurning
        // would open the lock here.
        f.w.Step(40);
        EXPECT_FALSE(lock.IsUnlocked());
        EXPECT_NEAR(TurnedDegrees(f.pivot.GetTransform()), resetWhenRemoved ? 0.0f : midTurn, 1e-3f);
    }
}

TEST(SocketDoorLock, WithoutCaptureTheKeyTakenOutAfterTheUnlockLeavesTheLockOpen) {
    LockFixture f;
    SocketDoorLock& lock = f.AddLock([](SocketDoorLock& l) { l.captureKeyIntoLockOnInsert = false; });
    f.InsertKey();
    f.SelectTurn();
    ASSERT_GT(f.FramesUntilUnlocked(), 0);
    f.PullKeyOut();
    EXPECT_EQ(lock.CurrentInsertedKey(), nullptr);
    EXPECT_TRUE(lock.IsUnlocked());
    // Unlike a removal in mid-turn with the reset on, this one leaves the pivot at its full angle.
    EXPECT_NEAR(TurnedDegrees(f.pivot.GetTransform()), 90.0f, 0.05f);
    // Inserted again: the insert sound plays, but the handle stays off. (Out of the socket's reach
    // meanwhile, so that it does not take the key back by itself.)
    f.key.GetTransform().SetPosition({3, 1, 0});
    f.w.Step(30);
    EXPECT_EQ(lock.CurrentInsertedKey(), nullptr);
    f.InsertKey();
    // If the first insertion's sound were still playing, the count would be 2; a count of 1 is the
    // new insertion's own.
    EXPECT_EQ(OneShotsOf(f.LockAudio(), f.insert), 1);
    EXPECT_EQ(lock.CurrentInsertedKey(), &f.keyGrab);
    EXPECT_FALSE(f.turn.Enabled());
}

TEST(SocketDoorLock, AZeroTurnTimeOrNoPivotOpensInTheSameStep) {
    struct Case {
        const char* name;
        float duration;
        bool removePivot;
    };
    for (const Case& c : {Case{"zero duration", 0.0f, false}, Case{"no pivot", 0.35f, true}}) {
        SCOPED_TRACE(c.name);
        LockFixture f;
        SocketDoorLock& lock = f.AddLock([&](SocketDoorLock& l) { l.keyTurnDuration = c.duration; });
        // Cleared only after AddLock, because creation fills an empty pivot from the socket's
        // attach transform.
        if (c.removePivot)
            lock.keyTurnPivot.Reset();
        f.InsertKey();
        f.SelectTurn();
        // No frame is stepped after the select, so the whole path to the open door has run inside
        // that call.
        EXPECT_TRUE(lock.IsUnlocked());
        EXPECT_FALSE(lock.IsTurning());
        EXPECT_EQ(OneShotsOf(f.DoorAudio(), f.creak), 1);
        if (!c.removePivot)
            EXPECT_NEAR(TurnedDegrees(f.pivot.GetTransform()), 90.0f, 0.05f);
        else
            EXPECT_FLOAT_EQ(TurnedDegrees(f.pivot.GetTransform()), 0.0f);
    }
}

TEST(SocketDoorLock, TheTurnIsMeasuredFromTheRestPoseAboutTheGivenAxis) {
    LockFixture f;
    // Set before the lock is created, so that the lock takes this tilt, not identity, as its rest
    // pose.
    f.pivot.GetTransform().SetLocalRotation(math::Euler(0, 0, 30));
    const Quaternion rest = f.pivot.GetTransform().LocalRotation();
    SocketDoorLock& lock = f.AddLock([](SocketDoorLock& l) {
        l.turnAxis = {0, 0, 2}; // normalised
        l.unlockedTurnAngle = -45;
    });
    f.InsertKey();
    f.SelectTurn();
    ASSERT_GT(f.FramesUntilUnlocked(), 0);
    // The turn is multiplied on the right, so it is applied in the pivot's own tilted frame. Both
    // rotations are about z here: 30 degrees at rest and -45 of turn end at -15, where a turn
    // measured from identity would end at -45.
    const Quaternion expected = rest * math::AngleAxis(-45.0f, math::Forward());
    EXPECT_NEAR(math::Angle(f.pivot.GetTransform().LocalRotation(), expected), 0.0f, 0.05f);
    EXPECT_TRUE(lock.IsUnlocked());
}

TEST(SocketDoorLock, ADoorWithoutTheTriggerIsReportedOncePerTurn) {
    LockFixture f;
    // Replaces the fixture's controller before AddLock runs the first frame. The lock still fires
    // "Open", which this controller does not declare.
    f.doorAnimator.runtimeAnimatorController = DoorController(f.w.world(), "Swing");
    f.AddLock();
    f.InsertKey();
    f.SelectTurn();
    ASSERT_GT(f.FramesUntilUnlocked(), 0);
    // An ASSERT, because the next line indexes the first message.
    ASSERT_EQ(f.w.log().Messages().size(), 1u);
    const LogMessage& message = f.w.log().Messages()[0];
    EXPECT_EQ(message.level, LogLevel::Warning);
    EXPECT_EQ(message.text, "SocketDoorLock on 'Lock' could not find Animator trigger 'Open' on 'Door'.");
    EXPECT_EQ(message.context.Get(), static_cast<Object*>(f.lock));
    EXPECT_EQ(OneShotsOf(f.DoorAudio(), f.creak), 1); // the sound plays all the same
}

TEST(SocketDoorLock, ResetLockGivesTheCapturedKeyBackAndLocksAgain) {
    LockFixture f;
    f.keyBody.isKinematic = false;
    // The fixture has gravity off, which is also the captured state. Turning it on, with a movable
    // body, makes the later checks prove that the reset restores the values saved from before the
    // capture.
    f.keyBody.useGravity = true;
    SocketDoorLock& lock = f.AddLock();
    f.InsertKey();
    f.SelectTurn();
    ASSERT_GT(f.FramesUntilUnlocked(), 0);
    // The socket attached the key while it held it; the reset puts it back under its parent.
    lock.ResetLock();
    EXPECT_FALSE(lock.IsUnlocked());
    EXPECT_FALSE(lock.HasCapturedKey());
    EXPECT_EQ(lock.CurrentInsertedKey(), nullptr);
    EXPECT_TRUE(f.key.ActiveSelf());
    EXPECT_TRUE(f.keyGrab.Enabled());
    EXPECT_TRUE(f.keyCollider.Enabled());
    EXPECT_FALSE(f.keyBody.IsKinematic());
    EXPECT_TRUE(f.keyBody.UseGravity());
    EXPECT_EQ(f.key.GetTransform().Parent(), &f.table.GetTransform());
    EXPECT_TRUE(f.socket.Enabled());
    EXPECT_FALSE(f.keyModel.ActiveSelf());
    EXPECT_FALSE(f.turn.Enabled());
    EXPECT_FLOAT_EQ(TurnedDegrees(f.pivot.GetTransform()), 0.0f);
    EXPECT_EQ(f.doorAnimator.CurrentStateName(), "Open"); // the door is not closed again
    // The lock works again from the start.
    f.w.Step();
    f.InsertKey();
    // A second full round shows that no state from the first, such as the unlocked flag or the
    // disabled socket, blocks a new capture and turn.
    EXPECT_TRUE(lock.HasCapturedKey());
    f.SelectTurn();
    EXPECT_GT(f.FramesUntilUnlocked(), 0);
}

TEST(SocketDoorLock, ADisabledLockHearsNothingAndStopsItsTurn) {
    LockFixture f;
    SocketDoorLock& lock = f.AddLock();
    f.InsertKey();
    f.SelectTurn();
    f.w.Step(5);
    lock.SetEnabled(false);
    EXPECT_FALSE(lock.IsTurning());
    const float angle = TurnedDegrees(f.pivot.GetTransform());
    // More frames than the turn had left, so a turn still running would finish. Disabling stops it
    // where it is; the pivot does not snap back.
    f.w.Step(40);
    EXPECT_FALSE(lock.IsUnlocked());
    EXPECT_NEAR(TurnedDegrees(f.pivot.GetTransform()), angle, 1e-4f);
    // The turn had switched the handle off. With it forced on, the select can go through, and only
    // the lock's not listening keeps the turn from starting.
    f.turn.SetEnabled(true);
    f.SelectTurn();
    EXPECT_FALSE(lock.IsTurning());
    // Enabled again, it listens again and the held key can still be turned.
    lock.SetEnabled(true);
    // The hand still holds the handle from the select that went unheard, so the release inside
    // SelectTurn is what makes this a new one.
    f.SelectTurn();
    EXPECT_TRUE(lock.IsTurning());
    EXPECT_GT(f.FramesUntilUnlocked(), 0);
}

TEST(SocketDoorLock, TheKeyOfAnInteractableIsTheGrabInteractableOnItOrItsNearestAncestor) {
    TestWorld w;
    // Key, Bow and Ring form a chain with the grab only at the top, so the grandchild case has to
    // climb two levels. No lock exists in this test: the lookup is static and needs only the
    // hierarchy.
    GameObject& key = w.Create("Key");
    XRGrabInteractable& keyGrab = key.AddComponent<XRGrabInteractable>();
    GameObject& bow = w.CreateChild(key, "Bow");
    XRSimpleInteractable& bowHandle = bow.AddComponent<XRSimpleInteractable>();
    GameObject& ring = w.CreateChild(bow, "Ring");
    XRSimpleInteractable& ringHandle = ring.AddComponent<XRSimpleInteractable>();
    XRSimpleInteractable& loose = w.Create("Loose").AddComponent<XRSimpleInteractable>();
    struct Case {
        const char* name;
        XRBaseInteractable* interactable;
        XRGrabInteractable* expected;
    };
    // Both a search that finds no grab and a null argument give null, so a caller has to check the
    // result before using it.
    for (const Case& c : {Case{"the grab itself", &keyGrab, &keyGrab}, Case{"a child", &bowHandle, &keyGrab},
                          Case{"a grandchild", &ringHandle, &keyGrab}, Case{"no grab above", &loose, nullptr},
                          Case{"none", nullptr, nullptr}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SocketDoorLock::ExtractGrabInteractable(c.interactable), c.expected);
    }
}

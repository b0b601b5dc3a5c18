#include "game/BehindYouMonsterJumpscare.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestClips.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/assembly/Primitives.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/UVFlashlight.h"
#include "game/WindowLightningJumpscare.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

using namespace bl;
using bl::testing::TestWorld;
using State = BehindYouMonsterJumpscare::SequenceState;

namespace {

constexpr float Frame = 1.0f / 72.0f;
constexpr int StateCount = 8;

std::shared_ptr<const AnimatorController> MonsterController(World& world) {
    std::string error;
    auto controller = AnimatorController::Parse(world.Assets(), R"({
        "parameters": [ { "name": "Appear", "type": "trigger" }, { "name": "Jumpscare", "type": "trigger" },
                        { "name": "Jump", "type": "trigger" } ],
        "states": [ { "name": "Idle", "transitions": [ { "to": "Jumpscare", "conditions": [ { "parameter": "Jumpscare" } ] } ] },
                    { "name": "Jumpscare", "transitions": [ { "to": "Jump", "conditions": [ { "parameter": "Jump" } ] } ] },
                    { "name": "Jump" } ],
        "anyState": [ { "to": "Idle", "conditions": [ { "parameter": "Appear" } ] } ] })",
                                                "animation/test-behind-you.controller.json", error);
    EXPECT_NE(controller, nullptr) << error;
    return controller;
}

/// Trace events of one kind in a world's trace, recorded from construction on.
struct TraceProbe {
    explicit TraceProbe(World& world) : trace(world.GetTrace()) { trace.OpenMemory(); }
    ~TraceProbe() { trace.Close(); }
    // Frames of "animator" trigger events with this name.
    std::vector<std::uint64_t> TriggerFrames(const std::string& name) const {
        std::vector<std::uint64_t> frames;
        for (const auto& event : trace.Events())
            if (event["event"] == "animator" && event["kind"] == "trigger" && event["name"] == name)
                frames.push_back(event["frame"].get<std::uint64_t>());
        return frames;
    }
    // Frames of "audio" start events of this clip.
    std::vector<std::uint64_t> AudioStartFrames(const std::string& clip) const {
        std::vector<std::uint64_t> frames;
        for (const auto& event : trace.Events())
            if (event["event"] == "audio" && event["clip"] == clip &&
                (event["action"] == "play" || event["action"] == "oneShot"))
                frames.push_back(event["frame"].get<std::uint64_t>());
        return frames;
    }

    Trace& trace;
};

// The player's head at (0, 1.6, 0) facing +z, with a camera, and a UV torch held beside it; in
// front of the player the note's mark on a wall, the note hidden behind it and its revealed pose
// at eye height; 2 m behind the player the monster (an animator on its root and a body with a
// collider), facing the player. The encounter sits on a controller object of its own, and an
// inactive ceiling monster stands by that finishes two frames after it is activated.
struct BehindFixture {
    TestWorld w;
    GameObject& head;
    XRInteractionManager& manager;
    XRDirectInteractor& hand;
    GameObject& torchObject;
    XRGrabInteractable& torchGrab;
    Light& beam;
    UVFlashlight& torch;
    GameObject& controller;
    GameObject& mark;
    GameObject& note;
    GameObject& hiddenPose;
    GameObject& revealedPose;
    GameObject& monster;
    GameObject& body;
    Animator& animator;
    GameObject& ceilingObject;
    CeilingMonsterJumpscare& ceiling;
    BehindYouMonsterJumpscare* scare = nullptr;
    std::shared_ptr<const AudioClip> stinger = bl::testing::ToneClip(3.0f, 8000, 300.0f, 0.5f, "stinger");
    std::shared_ptr<const AudioClip> slide = bl::testing::ToneClip(0.5f, 8000, 900.0f, 0.5f, "slide");

    BehindFixture()
        : head(w.Create("Main Camera", {0, 1.6f, 0})),
          manager(w.Create("XR Interaction Manager").AddComponent<XRInteractionManager>()),
          hand(w.Create("Hand", {0.3f, 1.2f, 0.3f}).AddComponent<XRDirectInteractor>()),
          torchObject(w.Create("UV Torch", {0.3f, 1.2f, 0.3f})),
          torchGrab(torchObject.AddComponent<XRGrabInteractable>()),
          beam(w.CreateChild(torchObject, "Beam").AddComponent<Light>()), torch(AddTorch(torchObject, beam)),
          controller(w.Create("Behind You Encounter")),
          mark(w.CreateChild(controller, "Note Mark", {0, 1.3f, 2.2f})),
          note(w.CreateChild(controller, "Note", {0, 1.3f, 2.3f})),
          hiddenPose(w.CreateChild(controller, "Note Hidden", {0, 1.3f, 2.3f})),
          revealedPose(w.CreateChild(controller, "Note Revealed", {0, 1.6f, 1.9f})),
          monster(w.Create("Behind You Monster", {0, 0, -2})), body(AddBody(monster)),
          animator(monster.AddComponent<Animator>()), ceilingObject(w.Create("Ceiling Monster", {5, 3, 5})),
          ceiling(AddCeiling(ceilingObject)) {
        head.SetTag("MainCamera");
        head.AddComponent<Camera>();
        beam.type = LightType::Spot;
        beam.spotAngle = 40;
        animator.runtimeAnimatorController = MonsterController(w.world());
        revealedPose.GetTransform().SetRotation(math::AngleAxis(-30, math::Right()));
        AimTorchAt(Vector3(5, 0, 5));
    }
    static UVFlashlight& AddTorch(GameObject& object, Light& beam) {
        auto& torch = object.AddComponent<UVFlashlight>();
        torch.flashlightBeam = &beam;
        return torch;
    }
    static GameObject& AddBody(GameObject& monster) {
        GameObject& body = Primitives::Create(monster.GetWorld(), PrimitiveType::Cube, "Body");
        body.GetTransform().SetParent(&monster.GetTransform(), false);
        body.GetTransform().SetLocalPosition({0, 1.3f, 0});
        body.GetTransform().SetLocalScale({0.5f, 1.2f, 0.3f});
        return body;
    }
    // A ceiling monster that, once active, shows at once, starts on the first frame and, with
    // no head bone and no path, finishes on the next.
    static CeilingMonsterJumpscare& AddCeiling(GameObject& object) {
        object.SetActive(false);
        auto& ceiling = object.AddComponent<CeilingMonsterJumpscare>();
        ceiling.requireUvRevealBeforeTrigger = false;
        ceiling.lookHoldTime = 0;
        ceiling.appendDynamicBehindPlayerTarget = false;
        return ceiling;
    }
    template <class F> BehindYouMonsterJumpscare& AddScare(F&& configure) {
        controller.SetActive(false);
        scare = &controller.AddComponent<BehindYouMonsterJumpscare>();
        scare->uvRevealPoint = &mark.GetTransform();
        scare->noteRoot = &note.GetTransform();
        scare->noteHiddenPose = &hiddenPose.GetTransform();
        scare->noteRevealedPose = &revealedPose.GetTransform();
        scare->monsterRoot = &monster.GetTransform();
        scare->noteSlideSound = slide;
        scare->jumpscareSound = stinger;
        configure(*scare);
        controller.SetActive(true);
        w.Step();
        return *scare;
    }
    BehindYouMonsterJumpscare& AddScare() {
        return AddScare([](BehindYouMonsterJumpscare&) {});
    }
    void SwitchTorchOn() {
        manager.SelectEnter(hand, torchGrab);
        manager.ActivateEnter(hand, torchGrab);
        manager.ActivateExit(hand, torchGrab);
        manager.SelectExit(hand, torchGrab);
        ASSERT_TRUE(torch.IsOn());
    }
    void AimTorchAt(const Vector3& point) {
        Transform& t = torchObject.GetTransform();
        t.SetRotation(math::LookRotation(point - t.Position()));
    }
    void LightTheMark() { AimTorchAt(mark.GetTransform().Position()); }
    void TorchAway() { AimTorchAt(Vector3(5, 0, 5)); }
    void LookAt(const Vector3& point) {
        Transform& t = head.GetTransform();
        t.SetRotation(math::LookRotation(point - t.Position()));
    }
    Vector3 NotePoint() const { return revealedPose.GetTransform().Position(); }
    Vector3 BodyCentre() const { return body.GetTransform().Position(); }
    void LookAtNote() { LookAt(NotePoint()); }
    void LookAtMonster() { LookAt(BodyCentre()); }
    // Faces `degrees` away from the note, turning about the vertical (the note is at eye height).
    void TurnFromNote(float degrees) {
        head.GetTransform().SetRotation(math::AngleAxis(degrees, math::Up()) *
                                        math::LookRotation(NotePoint() - head.GetTransform().Position()));
    }
    MeshRenderer& BodyRenderer() { return *body.GetComponent<MeshRenderer>(); }
    std::size_t OneShotsOf(const AudioSource* source, const AudioClip& clip) const {
        std::size_t count = 0;
        if (source)
            for (const AudioVoice& voice : source->OneShots())
                count += voice.clip.get() == &clip ? 1u : 0u;
        return count;
    }
    // Steps until the state is `to` (at most `limit` frames); returns the frames stepped, or -1.
    int FramesUntil(State to, int limit = 20 * 72) {
        for (int i = 1; i <= limit; ++i) {
            w.Step();
            if (scare->CurrentState() == to)
                return i;
        }
        return -1;
    }
    // Plays the player who does what each state asks, one frame, and returns the state after it.
    State PlayerStep() {
        switch (scare->CurrentState()) {
        case State::LockedByFirstJumpscare:
        case State::WaitingForUvReveal:
            LookAtNote();
            LightTheMark();
            break;
        case State::SlidingNote:
            LookAtNote();
            TorchAway();
            break;
        default:
            LookAtMonster();
            break;
        }
        w.Step();
        return scare->CurrentState();
    }
    // Brings the encounter to WaitingForMonsterLook with the monster just shown and the player
    // facing it (the look is counted from the next frame).
    void RunToMonsterShown() {
        SwitchTorchOn();
        while (scare->CurrentState() != State::WaitingForMonsterLook &&
               w.world().GetClock().frameCount < 2000)
            PlayerStep();
        ASSERT_EQ(scare->CurrentState(), State::WaitingForMonsterLook);
    }
};

} // namespace

TEST(BehindYouMonsterJumpscare, WalksItsStatesFrameByFrameWithTheirTimings) {
    // Frame (counted from the first frame of play) at the end of which each state is first seen;
    // -1: never seen at the end of a frame. The player reacts to each state in the frame after.
    // With the defaults at 72 frames a second: the slide takes 0.75 s = 54 frames; the turn is
    // held 0.08 s (6 frames: 5 give 0.069 s); the look 0.06 s (5 frames: 4 give 0.056 s); the
    // jump trigger comes 0.45 s later (32.4, so the 33rd frame) and the motion 0.15 s after it
    // (10.8, the 11th); the 4.5 m flight at 8 m/s moves 40 frames until 0.12 m remain (4.5 −
    // 40 × 8/72 = 0.056) and is placed and hidden on the 41st.
    struct Case {
        const char* name;
        void (*configure)(BehindYouMonsterJumpscare&);
        int entered[StateCount];
    };
    const Case cases[] = {
        {"defaults", [](BehindYouMonsterJumpscare&) {}, {-1, 0, 1, 55, 61, 66, 110, 151}},
        {"no delays: both triggers and the planning in the frame of the look",
         [](BehindYouMonsterJumpscare& s) {
             s.preJumpDelay = 0;
             s.jumpMovementDelay = 0;
         },
         {-1, 0, 1, 55, 61, -1, 66, 107}},
        {"no note root: straight to the turn-around",
         [](BehindYouMonsterJumpscare& s) { s.noteRoot.Reset(); },
         {-1, 0, -1, 1, 7, 12, 56, 97}},
        {"zero hold times fire on the first gate frame",
         [](BehindYouMonsterJumpscare& s) {
             s.turnAroundHoldTime = 0;
             s.monsterLookHoldTime = 0;
         },
         {-1, 0, 1, 55, 56, 57, 101, 142}},
        {"other durations: slide 0.5 s (36), pre-jump 0.2 s (14.4 → 15), motion 0.3 s (21.6 → 22)",
         [](BehindYouMonsterJumpscare& s) {
             s.noteSlideDuration = 0.5f;
             s.preJumpDelay = 0.2f;
             s.jumpMovementDelay = 0.3f;
         },
         {-1, 0, 1, 37, 43, 48, 85, 126}},
    };
    for (const Case& c : cases) {
        BehindFixture f;
        BehindYouMonsterJumpscare& scare = f.AddScare(c.configure);
        f.SwitchTorchOn();
        int entered[StateCount];
        std::fill(std::begin(entered), std::end(entered), -1);
        entered[static_cast<int>(scare.CurrentState())] = 0;
        for (int frame = 1; frame <= 300; ++frame) {
            const int s = static_cast<int>(f.PlayerStep());
            if (entered[s] < 0)
                entered[s] = frame;
        }
        for (int s = 0; s < StateCount; ++s)
            EXPECT_EQ(entered[s], c.entered[s]) << c.name << ", state " << s;
        EXPECT_TRUE(scare.HasFinished()) << c.name;
        EXPECT_FALSE(scare.IsMonsterVisible()) << c.name;
    }
}

TEST(BehindYouMonsterJumpscare, StaysLockedUntilTheCeilingMonsterHasFinished) {
    BehindFixture f;
    BehindYouMonsterJumpscare& scare =
        f.AddScare([&](BehindYouMonsterJumpscare& s) { s.firstJumpscare = &f.ceiling; });
    f.SwitchTorchOn();
    f.LookAtNote();
    f.LightTheMark();
    f.w.Step(30);
    EXPECT_EQ(scare.CurrentState(), State::LockedByFirstJumpscare);
    EXPECT_FALSE(scare.NoteRevealTriggered());
    EXPECT_FALSE(f.note.ActiveSelf());

    // The first frame that begins with the ceiling monster finished unlocks; the lit mark counts
    // only from the frame after that.
    f.ceilingObject.SetActive(true);
    int finishedAfter = 0;
    while (!f.ceiling.HasFinished() && finishedAfter < 10) {
        f.w.Step();
        ++finishedAfter;
        if (!f.ceiling.HasFinished()) {
            EXPECT_EQ(scare.CurrentState(), State::LockedByFirstJumpscare);
        }
    }
    ASSERT_TRUE(f.ceiling.HasFinished());
    if (scare.CurrentState() == State::LockedByFirstJumpscare)
        f.w.Step(); // this encounter's update ran before the ceiling monster's in that frame
    EXPECT_EQ(scare.CurrentState(), State::WaitingForUvReveal);
    f.w.Step();
    EXPECT_EQ(scare.CurrentState(), State::SlidingNote);
}

TEST(BehindYouMonsterJumpscare, MarkAtTheThresholdSlidesTheNoteAlongTheCurveWithItsSound) {
    // The torch is aimed a little off the mark so that the strength there lies inside the cone
    // but short of 1; the threshold is then set exactly at, or just above, that strength.
    for (bool justAbove : {false, true}) {
        BehindFixture f;
        TraceProbe trace(f.w.world());
        BehindYouMonsterJumpscare& scare = f.AddScare();
        f.SwitchTorchOn();
        f.AimTorchAt(f.mark.GetTransform().Position() + Vector3(0.3f, 0, 0));
        const float strength = f.torch.GetBeamStrengthAtPoint(f.mark.GetTransform().Position(), nullptr);
        ASSERT_GT(strength, 0.05f);
        ASSERT_LT(strength, 0.95f);
        scare.uvRevealThreshold = justAbove ? std::nextafter(strength, 1.0f) : strength;
        f.w.Step();
        if (justAbove) {
            f.w.Step(10);
            EXPECT_EQ(scare.CurrentState(), State::WaitingForUvReveal);
            EXPECT_FALSE(f.note.ActiveSelf());
            continue;
        }
        // The first frame: the note shown at its hidden pose, moved by one frame along the curve,
        // with the slide sound.
        ASSERT_EQ(scare.CurrentState(), State::SlidingNote);
        const std::uint64_t slideStart = f.w.world().GetClock().frameCount;
        EXPECT_TRUE(f.note.ActiveSelf());
        EXPECT_EQ(f.OneShotsOf(scare.noteSlideAudioSource.Get(), *f.slide), 1u);
        EXPECT_EQ(&scare.noteSlideAudioSource->GetGameObject(), &f.note);
        f.TorchAway();
        const Vector3 from = f.hiddenPose.GetTransform().Position();
        const Vector3 to = f.revealedPose.GetTransform().Position();
        const Quaternion toRotation = f.revealedPose.GetTransform().Rotation();
        int frame = 1;
        while (scare.CurrentState() == State::SlidingNote && frame < 100) {
            const float k = math::EaseInOut(frame * Frame / 0.75f);
            EXPECT_NEAR(glm::length(f.note.GetTransform().Position() - math::Lerp(from, to, k)), 0.0f, 1e-4f)
                << "slide frame " << frame;
            EXPECT_NEAR(
                math::Angle(f.note.GetTransform().Rotation(), math::Slerp(math::Identity(), toRotation, k)),
                0.0f, 0.05f)
                << "slide frame " << frame;
            f.w.Step();
            ++frame;
        }
        EXPECT_EQ(frame, 55);
        EXPECT_EQ(scare.CurrentState(), State::WaitingForTurnAround);
        EXPECT_EQ(f.note.GetTransform().Position(), to);
        EXPECT_LT(math::Angle(f.note.GetTransform().Rotation(), toRotation), 1e-3f);
        // Lit again, the mark slides nothing more: the slide sound started once, in the first frame.
        f.LightTheMark();
        f.w.Step(3);
        EXPECT_EQ(trace.AudioStartFrames("slide"), std::vector<std::uint64_t>{slideStart});
    }
}

TEST(BehindYouMonsterJumpscare, TurningAwayMustReachTheAngleAndBeHeld) {
    struct Case {
        const char* name;
        // Angle turned away from the note, degrees; below 0: exactly at the configured limit
        // (turnAroundAngle is set to the measured angle, or just above it).
        float degrees;
        bool limitJustAbove;
        bool appears;
    };
    const Case cases[] = {
        {"119 degrees never", 119, false, false},     {"121 degrees", 121, false, true},
        {"facing straight away", 180, false, true},   {"exactly the limit counts", -1, false, true},
        {"just short of the limit", -1, true, false},
    };
    for (const Case& c : cases) {
        BehindFixture f;
        BehindYouMonsterJumpscare& scare = f.AddScare();
        f.SwitchTorchOn();
        f.LookAtNote();
        f.LightTheMark();
        ASSERT_EQ(f.FramesUntil(State::WaitingForTurnAround), 55) << c.name;
        const float turn = c.degrees < 0 ? 150.0f : c.degrees;
        f.TurnFromNote(turn);
        if (c.degrees < 0) {
            const Vector3 toNote = f.NotePoint() - f.head.GetTransform().Position();
            const float measured = math::Angle(f.head.GetTransform().Forward(), toNote);
            scare.turnAroundAngle = c.limitJustAbove ? std::nextafter(measured, 180.0f) : measured;
        }
        f.w.Step(20);
        EXPECT_EQ(scare.CurrentState() != State::WaitingForTurnAround, c.appears) << c.name;
        EXPECT_EQ(scare.IsMonsterVisible(), c.appears) << c.name;
    }

    // Turning back in between restarts the hold: 5 frames away, 1 back, then 6 more away.
    BehindFixture f;
    BehindYouMonsterJumpscare& scare = f.AddScare();
    f.SwitchTorchOn();
    f.LookAtNote();
    f.LightTheMark();
    f.FramesUntil(State::WaitingForTurnAround);
    f.TorchAway();
    f.TurnFromNote(180);
    f.w.Step(5);
    EXPECT_NEAR(scare.TurnAroundTimer(), 5 * Frame, 1e-5f);
    f.LookAtNote();
    f.w.Step();
    EXPECT_EQ(scare.TurnAroundTimer(), 0.0f);
    f.TurnFromNote(180);
    EXPECT_EQ(f.FramesUntil(State::WaitingForMonsterLook), 6);
}

TEST(BehindYouMonsterJumpscare, NoPlayerViewNeverTurnsAroundAndLooksOnlyWithAZeroHold) {
    {
        BehindFixture f;
        f.head.SetTag("Untagged"); // no main camera: no player view at all
        BehindYouMonsterJumpscare& scare =
            f.AddScare([](BehindYouMonsterJumpscare& s) { s.turnAroundHoldTime = 0; });
        ASSERT_EQ(scare.playerView.Get(), nullptr);
        f.SwitchTorchOn();
        f.LightTheMark();
        f.FramesUntil(State::WaitingForTurnAround);
        f.w.Step(30);
        EXPECT_EQ(scare.CurrentState(), State::WaitingForTurnAround) << "even a zero hold needs a view";
    }
    // The view lost once the monster is shown: only a zero look hold starts the attack.
    for (float lookHold : {0.06f, 0.0f}) {
        BehindFixture f;
        BehindYouMonsterJumpscare& scare =
            f.AddScare([&](BehindYouMonsterJumpscare& s) { s.monsterLookHoldTime = lookHold; });
        f.RunToMonsterShown();
        f.head.SetTag("Untagged");
        scare.playerView.Reset();
        f.w.Step();
        ASSERT_EQ(scare.playerView.Get(), nullptr);
        EXPECT_EQ(scare.CurrentState(),
                  lookHold > 0 ? State::WaitingForMonsterLook : State::PlayingPreJumpAnimation)
            << "hold " << lookHold;
        f.w.Step(30);
        EXPECT_EQ(scare.CurrentState() == State::WaitingForMonsterLook, lookHold > 0) << "hold " << lookHold;
    }
}

TEST(BehindYouMonsterJumpscare, MonsterShowsAtItsCreationPoseAndTheNoteDisappears) {
    for (bool hideNote : {true, false}) {
        BehindFixture f;
        BehindYouMonsterJumpscare& scare =
            f.AddScare([&](BehindYouMonsterJumpscare& s) { s.hideNoteWhenMonsterAppears = hideNote; });
        Transform* movement = scare.MovementRoot();
        ASSERT_NE(movement, nullptr);
        const Vector3 spawn = movement->Position();
        const Quaternion spawnRotation = movement->Rotation();
        EXPECT_EQ(spawn, Vector3(0, 0, -2));
        EXPECT_FALSE(scare.IsMonsterVisible());
        EXPECT_FALSE(f.BodyRenderer().Enabled());
        EXPECT_FALSE(f.body.GetComponent<BoxCollider>()->Enabled());
        // Moved in between: it still shows where it stood at creation.
        movement->SetPositionAndRotation(Vector3(3, 0, 3), math::AngleAxis(90, math::Up()));
        f.SwitchTorchOn();
        f.LookAtNote();
        f.LightTheMark();
        f.FramesUntil(State::WaitingForTurnAround);
        f.TurnFromNote(180);
        ASSERT_EQ(f.FramesUntil(State::WaitingForMonsterLook), 6);
        EXPECT_EQ(movement->Position(), spawn);
        EXPECT_LT(math::Angle(movement->Rotation(), spawnRotation), 1e-3f);
        EXPECT_TRUE(scare.IsMonsterVisible());
        EXPECT_TRUE(f.BodyRenderer().Enabled());
        EXPECT_TRUE(f.body.GetComponent<BoxCollider>()->Enabled());
        EXPECT_TRUE(f.monster.ActiveSelf());
        EXPECT_EQ(f.note.ActiveSelf(), !hideNote) << "hideNoteWhenMonsterAppears " << hideNote;
        // The note keeps its revealed pose either way.
        EXPECT_EQ(f.note.GetTransform().Position(), f.NotePoint());
    }
}

TEST(BehindYouMonsterJumpscare, LookMustBeHeldWithoutABreakBeforeTheAttack) {
    BehindFixture f;
    BehindYouMonsterJumpscare& scare = f.AddScare();
    f.RunToMonsterShown();
    f.LookAtNote();
    f.w.Step(20);
    EXPECT_EQ(scare.CurrentState(), State::WaitingForMonsterLook);
    EXPECT_EQ(scare.MonsterLookTimer(), 0.0f);
    f.LookAtMonster();
    f.w.Step(4); // 0.056 s, short of 0.06
    EXPECT_NEAR(scare.MonsterLookTimer(), 4 * Frame, 1e-5f);
    f.LookAtNote();
    f.w.Step();
    EXPECT_EQ(scare.MonsterLookTimer(), 0.0f);
    // A glance outside the 18-degree cone does not count either.
    f.LookAt(f.BodyCentre() + Vector3(1.0f, 0, 0));
    f.w.Step(10);
    EXPECT_EQ(scare.MonsterLookTimer(), 0.0f);
    EXPECT_EQ(scare.CurrentState(), State::WaitingForMonsterLook);
    // A wall between the player and the monster blocks the look; a trigger volume does not.
    GameObject& wall = Primitives::Create(f.w.world(), PrimitiveType::Cube, "Wall");
    wall.GetTransform().SetPosition({0, 1.5f, -1});
    wall.GetTransform().SetLocalScale({3, 3, 0.1f});
    f.LookAtMonster();
    f.w.Step(10);
    EXPECT_EQ(scare.CurrentState(), State::WaitingForMonsterLook);
    wall.GetComponent<BoxCollider>()->SetTrigger(true);
    EXPECT_EQ(f.FramesUntil(State::PlayingPreJumpAnimation), 5);
}

TEST(BehindYouMonsterJumpscare, AttackPlaysTheStingerAtTheMonsterThenJumpscareAndJump) {
    BehindFixture f;
    TraceProbe trace(f.w.world());
    BehindYouMonsterJumpscare& scare = f.AddScare();
    f.RunToMonsterShown();
    f.LookAtMonster();
    ASSERT_EQ(f.FramesUntil(State::PlayingPreJumpAnimation), 5);
    const std::uint64_t attack = f.w.world().GetClock().frameCount;

    AudioSource* source = scare.jumpscareAudioSource.Get();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ObjectName(), "Behind You Encounter_JumpscareAudio");
    EXPECT_EQ(f.OneShotsOf(source, *f.stinger), 1u);
    EXPECT_FALSE(source->IsPlaying()); // a one-shot leaves the main clip alone
    // Placed at the focus point: the centre of the body's bounds.
    EXPECT_NEAR(glm::length(source->GetTransform().Position() - f.BodyCentre()), 0.0f, 1e-4f);
    EXPECT_EQ(trace.AudioStartFrames("stinger"), std::vector<std::uint64_t>{attack});
    EXPECT_EQ(trace.TriggerFrames("Jumpscare"), std::vector<std::uint64_t>{attack});
    EXPECT_TRUE(trace.TriggerFrames("Jump").empty());
    EXPECT_TRUE(trace.TriggerFrames("Appear").empty()); // no appear trigger by default
    EXPECT_TRUE(f.animator.IsInState("Jumpscare"));

    f.w.Step(32);
    EXPECT_TRUE(trace.TriggerFrames("Jump").empty()) << "0.444 s is short of 0.45";
    f.w.Step();
    EXPECT_EQ(trace.TriggerFrames("Jump"), std::vector<std::uint64_t>{attack + 33});
    EXPECT_TRUE(f.animator.IsInState("Jump"));
    EXPECT_EQ(scare.CurrentState(), State::PlayingPreJumpAnimation);
    EXPECT_EQ(f.FramesUntil(State::Lunging), 11);
    // Both triggers fired once; the stinger rang once.
    EXPECT_EQ(trace.TriggerFrames("Jumpscare").size(), 1u);
    EXPECT_EQ(trace.AudioStartFrames("stinger").size(), 1u);
}

TEST(BehindYouMonsterJumpscare, AppearTriggerFiresOnlyWhenNamedAndPresent) {
    struct Case {
        const char* name;
        const char* trigger;
        std::size_t fired;
    };
    const Case cases[] = {
        {"empty default", "", 0}, {"blank", "  ", 0}, {"unknown name", "Wave", 0}, {"Appear", "Appear", 1}};
    for (const Case& c : cases) {
        BehindFixture f;
        TraceProbe trace(f.w.world());
        f.AddScare([&](BehindYouMonsterJumpscare& s) { s.appearTriggerName = c.trigger; });
        f.RunToMonsterShown();
        EXPECT_EQ(trace.TriggerFrames("Appear").size(), c.fired) << c.name;
        EXPECT_EQ(f.w.log().Count(LogLevel::Warning, "Animator"), 0) << c.name;
    }
}

TEST(BehindYouMonsterJumpscare, LungeFliesPastThePlayerAtItsHeightPitchingOverAndVanishes) {
    struct Case {
        const char* name;
        bool preserveHeight;
        float aimOffset;
        float expectedHeight;
        // The monster already faces its flight at the start, so only the pitch turns it.
        bool facesItsFlight;
        // Sideways place of the spawn (it faces the player's feet from there).
        float spawnX;
    };
    const Case cases[] = {
        {"at its own height", true, 0, 0, true, 0},
        {"own height plus the offset", true, 0.5f, 0.5f, false, 0},
        {"at the head's height plus the offset", false, -0.6f, 1.0f, false, 0},
        {"from the side, at its own height", true, 0, 0, true, 1.2f},
    };
    for (const Case& c : cases) {
        BehindFixture f;
        const Vector3 spawnAt(c.spawnX, 0, -2);
        f.monster.GetTransform().SetPositionAndRotation(spawnAt, math::LookRotation(-spawnAt));
        BehindYouMonsterJumpscare& scare = f.AddScare([&](BehindYouMonsterJumpscare& s) {
            s.preserveMonsterHeightDuringJump = c.preserveHeight;
            s.jumpAimHeightOffset = c.aimOffset;
        });
        f.RunToMonsterShown();
        f.LookAtMonster();
        ASSERT_GT(f.FramesUntil(State::Lunging), 0) << c.name;
        Transform& movement = *scare.MovementRoot();
        const Vector3 start = movement.Position();
        EXPECT_EQ(scare.JumpStartPosition(), start);
        // Through the point under the head (0, h, 0) and 2.5 m beyond it, away from the monster.
        const Vector3 aim(0, c.preserveHeight ? start.y + c.aimOffset : 1.6f + c.aimOffset, 0);
        const Vector3 expected = aim + math::Normalize(aim - start) * 2.5f;
        const Vector3 destination = scare.JumpDestination();
        EXPECT_NEAR(destination.x, expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(destination.y, c.preserveHeight ? c.expectedHeight : expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(destination.z, expected.z, 1e-4f) << c.name;
        EXPECT_NEAR(scare.JumpTravelDistance(), glm::length(destination - start), 1e-4f) << c.name;

        float previousPitch = 0;
        int frames = 0;
        while (scare.CurrentState() == State::Lunging && frames < 200) {
            const Vector3 before = movement.Position();
            const float remaining = glm::length(destination - before);
            f.w.Step();
            ++frames;
            if (remaining <= 0.12f) {
                // Placed on the destination and hidden in the first frame that begins within reach.
                EXPECT_EQ(movement.Position(), destination) << c.name;
                EXPECT_EQ(scare.CurrentState(), State::Finished) << c.name;
                break;
            }
            EXPECT_NEAR(glm::length(movement.Position() - before), std::min(8.0f * Frame, remaining), 1e-4f)
                << c.name << ", lunge frame " << frames;
            // The pitch about its own x axis grows towards -90 (forward tipping up) as it nears the end.
            const float pitch = math::Angle(movement.Forward(), math::Normalize(destination - start));
            if (c.facesItsFlight) {
                EXPECT_GE(pitch, previousPitch - 1e-3f) << c.name << ", lunge frame " << frames;
            }
            // Pitching about its own x axis keeps that axis level, across the flight.
            EXPECT_NEAR(movement.Right().y, 0.0f, 1e-3f) << c.name << ", lunge frame " << frames;
            EXPECT_NEAR(glm::dot(movement.Right(), math::Normalize(destination - start)), 0.0f, 1e-3f)
                << c.name << ", lunge frame " << frames;
            previousPitch = pitch;
        }
        EXPECT_EQ(scare.CurrentState(), State::Finished) << c.name;
        EXPECT_GT(previousPitch, 45.0f) << c.name;
        EXPECT_GT(movement.Forward().y, 0.5f) << c.name;
        EXPECT_FALSE(scare.IsMonsterVisible()) << c.name;
        EXPECT_FALSE(f.BodyRenderer().Enabled()) << c.name;
        EXPECT_FALSE(f.monster.ActiveSelf()) << c.name;
        // Finished is terminal.
        f.LookAtNote();
        f.LightTheMark();
        f.w.Step(30);
        EXPECT_EQ(scare.CurrentState(), State::Finished) << c.name;
    }
}

TEST(BehindYouMonsterJumpscare, WithoutPitchTheMonsterFacesItsFlight) {
    BehindFixture f;
    BehindYouMonsterJumpscare& scare =
        f.AddScare([](BehindYouMonsterJumpscare& s) { s.rotateOnJumpXAxis = false; });
    f.RunToMonsterShown();
    f.LookAtMonster();
    f.FramesUntil(State::Lunging);
    f.w.Step(20);
    ASSERT_EQ(scare.CurrentState(), State::Lunging);
    EXPECT_LT(math::Angle(scare.MovementRoot()->Forward(), math::Forward()), 1e-2f);
}

TEST(BehindYouMonsterJumpscare, ResetReturnsToTheStartFromAnyState) {
    // Reset by enabling again and by the public operation, at several points of the run, with the
    // ceiling monster finished or not: always back to the first waiting state, monster hidden at
    // its spawn pose, note hidden at its hidden pose, sequences and sounds stopped.
    struct Case {
        const char* name;
        State resetIn;
        int extraFrames;
        bool byOperation;
        bool ceilingFinished;
    };
    const Case cases[] = {
        {"mid-slide, re-enabled", State::SlidingNote, 10, false, true},
        {"waiting for the look, by the operation", State::WaitingForMonsterLook, 0, true, true},
        {"during the pre-jump delays, re-enabled", State::PlayingPreJumpAnimation, 5, false, true},
        {"mid-lunge, re-enabled, ceiling not finished", State::Lunging, 10, false, false},
        {"mid-lunge, by the operation", State::Lunging, 10, true, true},
        {"finished, by the operation, ceiling not finished", State::Finished, 0, true, false},
    };
    for (const Case& c : cases) {
        BehindFixture f;
        TraceProbe trace(f.w.world());
        BehindYouMonsterJumpscare& scare = f.AddScare([&](BehindYouMonsterJumpscare& s) {
            s.firstJumpscare = &f.ceiling;
            s.noteSlideSound = bl::testing::ToneClip(3.0f, 8000, 900.0f, 0.5f, "long slide");
        });
        f.ceilingObject.SetActive(true);
        f.SwitchTorchOn();
        while (scare.CurrentState() != c.resetIn && f.w.world().GetClock().frameCount < 2000)
            f.PlayerStep();
        ASSERT_EQ(scare.CurrentState(), c.resetIn) << c.name;
        for (int i = 0; i < c.extraFrames; ++i)
            f.PlayerStep();
        ASSERT_EQ(scare.CurrentState(), c.resetIn) << c.name;
        const std::size_t jumpsBefore = trace.TriggerFrames("Jump").size();
        if (!c.ceilingFinished)
            f.ceiling.ResetJumpscare();
        ASSERT_EQ(f.ceiling.HasFinished(), c.ceilingFinished);
        f.ceilingObject.SetActive(
            c.ceilingFinished); // keeps an unfinished ceiling monster from finishing again

        if (c.byOperation) {
            scare.ResetSequence();
        } else {
            scare.SetEnabled(false);
            scare.SetEnabled(true);
        }
        const State expected = c.ceilingFinished ? State::WaitingForUvReveal : State::LockedByFirstJumpscare;
        EXPECT_EQ(scare.CurrentState(), expected) << c.name;
        EXPECT_FALSE(scare.IsMonsterVisible()) << c.name;
        EXPECT_EQ(scare.MovementRoot()->Position(), scare.MonsterSpawnPosition()) << c.name;
        EXPECT_FALSE(f.note.ActiveSelf()) << c.name;
        EXPECT_EQ(f.note.GetTransform().Position(), f.hiddenPose.GetTransform().Position()) << c.name;
        EXPECT_FALSE(scare.NoteRevealTriggered()) << c.name;
        EXPECT_EQ(scare.TurnAroundTimer(), 0.0f) << c.name;
        EXPECT_EQ(scare.MonsterLookTimer(), 0.0f) << c.name;
        EXPECT_EQ(scare.JumpDestination(), Vector3(0.0f)) << c.name;
        EXPECT_EQ(scare.JumpTravelDistance(), 0.0f) << c.name;
        EXPECT_TRUE(scare.jumpscareAudioSource->OneShots().empty()) << c.name;
        EXPECT_TRUE(scare.noteSlideAudioSource->OneShots().empty()) << c.name;
        // Nothing of the stopped run goes on: no slide step, no late jump trigger.
        f.LookAtNote();
        f.TorchAway();
        f.w.Step(60);
        EXPECT_EQ(scare.CurrentState(), expected) << c.name;
        EXPECT_EQ(f.note.GetTransform().Position(), f.hiddenPose.GetTransform().Position()) << c.name;
        EXPECT_EQ(trace.TriggerFrames("Jump").size(), jumpsBefore) << c.name;
        EXPECT_FALSE(scare.IsMonsterVisible()) << c.name;
    }
}

TEST(BehindYouMonsterJumpscare, MovementRootIsCreatedOnceForAnAnimatorOnTheMonsterRoot) {
    struct Case {
        const char* name;
        bool animatorOnRoot;
    };
    for (const Case& c : {Case{"animator on the monster root", true}, Case{"animator on a child", false}}) {
        BehindFixture f;
        Animator* childAnimator = nullptr;
        if (!c.animatorOnRoot) {
            childAnimator = &f.body.AddComponent<Animator>();
            childAnimator->runtimeAnimatorController = MonsterController(f.w.world());
        }
        GameObject& parent = f.w.Create("Monster Corner", {1, 0, 0});
        f.monster.GetTransform().SetParent(&parent.GetTransform(), true);
        BehindYouMonsterJumpscare& scare = f.AddScare([&](BehindYouMonsterJumpscare& s) {
            if (childAnimator)
                s.monsterAnimator = childAnimator;
        });
        const std::string info =
            "BehindYouMonsterJumpscare on 'Behind You Encounter' created a runtime movement root "
            "for 'Behind You Monster' so scripted lunge motion no longer overrides the animated "
            "monster root transform.";
        for (int round = 0; round < 3; ++round) {
            scare.SetEnabled(false);
            scare.SetEnabled(true);
            scare.ResetSequence();
        }
        Transform* movement = scare.MovementRoot();
        ASSERT_NE(movement, nullptr) << c.name;
        EXPECT_EQ(scare.CreatedRuntimeMovementRoot(), c.animatorOnRoot) << c.name;
        EXPECT_EQ(f.w.log().Count(LogLevel::Info, info), c.animatorOnRoot ? 1 : 0) << c.name;
        if (c.animatorOnRoot) {
            EXPECT_EQ(movement->GetGameObject().Name(), "Behind You Monster_MovementRoot");
            EXPECT_EQ(movement->Parent(), &parent.GetTransform());
            EXPECT_EQ(f.monster.GetTransform().Parent(), movement);
            EXPECT_EQ(movement->Position(), Vector3(0, 0, -2));
            EXPECT_EQ(f.monster.GetTransform().LocalPosition(), Vector3(0.0f));
            EXPECT_EQ(parent.GetTransform().ChildCount(), 1u) << "one movement root, however often reset";
        } else {
            EXPECT_EQ(movement, &f.monster.GetTransform());
        }
        // The lunge moves the movement root; the animated root keeps its local pose under it.
        f.RunToMonsterShown();
        f.LookAtMonster();
        f.FramesUntil(State::Lunging);
        f.w.Step(5);
        EXPECT_GT(movement->Position().z, -2.0f + 4 * 8 * Frame) << c.name;
        if (c.animatorOnRoot) {
            EXPECT_EQ(f.monster.GetTransform().LocalPosition(), Vector3(0.0f));
        }
    }
}

TEST(BehindYouMonsterJumpscare, MisconfigurationWarningsAreLoggedOncePerComponent) {
    // The encounter sits on the monster itself, whose object is both visual roots, with its
    // stinger source on the monster and root motion on.
    BehindFixture f;
    f.animator.applyRootMotion = true;
    AudioSource& onMonster = f.w.CreateChild(f.monster, "Voice").AddComponent<AudioSource>();
    f.monster.SetActive(false);
    auto& scare = f.monster.AddComponent<BehindYouMonsterJumpscare>();
    f.scare = &scare;
    scare.noteVisualRoot = &f.monster;
    scare.jumpscareAudioSource = &onMonster;
    scare.uvRevealPoint = &f.mark.GetTransform();
    f.monster.SetActive(true);
    f.w.Step();
    f.SwitchTorchOn();
    for (int round = 0; round < 3; ++round) {
        f.LookAtNote();
        f.LightTheMark();
        f.w.Step(3);
        scare.SetEnabled(false);
        scare.SetEnabled(true);
        scare.ResetSequence();
    }
    EXPECT_TRUE(f.monster.ActiveSelf());
    const std::string prefix = "BehindYouMonsterJumpscare on 'Behind You Monster'";
    EXPECT_EQ(f.w.log().Count(LogLevel::Warning,
                              prefix + " has Monster Visual Root assigned to the same scene object "
                                       "as the controller"),
              1);
    EXPECT_EQ(f.w.log().Count(LogLevel::Warning,
                              prefix + " has Note Visual Root assigned to the same scene object as "
                                       "the controller"),
              1);
    EXPECT_EQ(f.w.log().Count(
                  LogLevel::Warning,
                  prefix + " had Jumpscare Audio Source assigned on the monster hierarchy. Creating a "
                           "persistent jumpscare source so the stinger can keep playing after the monster "
                           "disappears."),
              1);
    EXPECT_EQ(f.w.log().Count(LogLevel::Warning, prefix + " found Apply Root Motion enabled"), 1);
    // Not a one-time warning: it comes with every slide.
    EXPECT_EQ(f.w.log().Count(LogLevel::Warning,
                              prefix + " has no Note Root assigned. Skipping note slide and going "
                                       "straight to turnaround detection."),
              3);
    EXPECT_NE(scare.jumpscareAudioSource.Get(), &onMonster);
    // Every message names the component as its context.
    for (const LogMessage& message : f.w.log().Messages())
        if (message.text.rfind("BehindYouMonsterJumpscare", 0) == 0) {
            EXPECT_EQ(message.context.Get(), &scare) << message.text;
        }
}

TEST(BehindYouMonsterJumpscare, PreparesTheStingerAndTheNoteSlideSources) {
    struct Case {
        const char* name;
        // Where an audio source already sits: "" none, "controller", "controller child", "monster".
        std::string existing;
        bool assignInScene;
        // Expected object of the stinger source.
        std::string stingerObject;
        AudioReverbPreset preset;
    };
    const Case cases[] = {
        {"none: a created child", "", false, "Behind You Encounter_JumpscareAudio", AudioReverbPreset::Off},
        {"found below the controller", "controller child", false, "Stinger", AudioReverbPreset::Cave},
        {"a monster source is never found", "monster", false, "Behind You Encounter_JumpscareAudio",
         AudioReverbPreset::Off},
        {"set in the scene outside the monster", "controller child", true, "Stinger",
         AudioReverbPreset::Cave},
    };
    for (const Case& c : cases) {
        BehindFixture f;
        AudioSource* existing = nullptr;
        if (c.existing == "controller child")
            existing = &f.w.CreateChild(f.controller, "Stinger").AddComponent<AudioSource>();
        else if (c.existing == "monster") {
            // The monster under the controller, so that the search meets its source first.
            f.monster.GetTransform().SetParent(&f.controller.GetTransform(), true);
            existing = &f.w.CreateChild(f.monster, "Growl").AddComponent<AudioSource>();
        }
        if (existing) {
            existing->spatialBlend = 0.3f;
            existing->maxDistance = 40;
            existing->playOnAwake = true;
        }
        BehindYouMonsterJumpscare& scare = f.AddScare([&](BehindYouMonsterJumpscare& s) {
            if (c.assignInScene)
                s.jumpscareAudioSource = existing;
            s.jumpscareReverbPreset = c.preset;
        });
        AudioSource* stinger = scare.jumpscareAudioSource.Get();
        ASSERT_NE(stinger, nullptr) << c.name;
        EXPECT_EQ(stinger->ObjectName(), c.stingerObject) << c.name;
        EXPECT_FALSE(stinger->playOnAwake) << c.name;
        EXPECT_EQ(stinger->spatialBlend, 1.0f) << c.name;
        EXPECT_EQ(stinger->dopplerLevel, 0.0f) << c.name;
        EXPECT_EQ(stinger->minDistance, 0.2f) << c.name;
        EXPECT_EQ(stinger->maxDistance, 12.0f) << c.name;
        EXPECT_EQ(stinger->rolloffMode, AudioRolloffMode::Logarithmic) << c.name;
        EXPECT_FALSE(stinger->GetTransform().IsChildOf(f.monster.GetTransform())) << c.name;
        if (c.stingerObject == "Behind You Encounter_JumpscareAudio") {
            EXPECT_EQ(stinger->GetTransform().Parent(), &f.controller.GetTransform()) << c.name;
            EXPECT_EQ(stinger->GetTransform().LocalPosition(), Vector3(0.0f)) << c.name;
        }
        ASSERT_TRUE(scare.jumpscareReverbFilter) << c.name;
        EXPECT_EQ(&scare.jumpscareReverbFilter->GetGameObject(), &stinger->GetGameObject()) << c.name;
        EXPECT_EQ(scare.jumpscareReverbFilter->reverbPreset, c.preset) << c.name;
        EXPECT_EQ(scare.jumpscareReverbFilter->Enabled(), c.preset != AudioReverbPreset::Off) << c.name;
        // The slide plays from the note.
        AudioSource* slide = scare.noteSlideAudioSource.Get();
        ASSERT_NE(slide, nullptr) << c.name;
        EXPECT_EQ(&slide->GetGameObject(), &f.note) << c.name;
        EXPECT_FALSE(slide->loop);
        EXPECT_FALSE(slide->playOnAwake);
        EXPECT_EQ(slide->spatialBlend, 1.0f);
        EXPECT_EQ(slide->minDistance, 0.1f);
        EXPECT_EQ(slide->maxDistance, 10.0f);
        EXPECT_EQ(f.w.log().Count(LogLevel::Warning, "Jumpscare Audio Source"), 0) << c.name;
    }

    // The note's own source is used, and without a note root the controller gets one.
    for (bool withNote : {true, false}) {
        BehindFixture f;
        AudioSource& own = f.note.AddComponent<AudioSource>();
        BehindYouMonsterJumpscare& scare = f.AddScare([&](BehindYouMonsterJumpscare& s) {
            if (!withNote)
                s.noteRoot.Reset();
        });
        if (withNote)
            EXPECT_EQ(scare.noteSlideAudioSource.Get(), &own);
        else
            EXPECT_EQ(&scare.noteSlideAudioSource->GetGameObject(), &f.controller);
    }
}

TEST(BehindYouMonsterJumpscare, IsMonsterVisibleFollowsTheRenderersOrTheVisualRoot) {
    // With renderers: any enabled one. Without any: the visual root's activity in the hierarchy.
    BehindFixture f;
    GameObject& bare = f.w.Create("Bare Monster", {0, 0, -2});
    BehindYouMonsterJumpscare& scare =
        f.AddScare([&](BehindYouMonsterJumpscare& s) { s.monsterRoot = &bare.GetTransform(); });
    EXPECT_TRUE(scare.monsterRenderers.empty());
    EXPECT_FALSE(bare.ActiveSelf());
    EXPECT_FALSE(scare.IsMonsterVisible());
    f.RunToMonsterShown();
    EXPECT_TRUE(bare.ActiveSelf());
    EXPECT_TRUE(scare.IsMonsterVisible());

    // A renderer added while the array is empty is found by the next show or hide.
    GameObject& late = Primitives::Create(f.w.world(), PrimitiveType::Sphere, "Late Body");
    late.GetTransform().SetParent(&bare.GetTransform(), false);
    scare.ResetSequence();
    ASSERT_EQ(scare.monsterRenderers.size(), 1u);
    EXPECT_FALSE(late.GetComponent<MeshRenderer>()->Enabled());
    EXPECT_FALSE(bare.ActiveSelf());
    EXPECT_FALSE(scare.IsMonsterVisible());
    bare.SetActive(true); // the root active but its only renderer off: not visible
    EXPECT_FALSE(scare.IsMonsterVisible());
    late.GetComponent<MeshRenderer>()->SetEnabled(true);
    EXPECT_TRUE(scare.IsMonsterVisible());
}

TEST(BehindYouMonsterJumpscare, GameplaySceneWaitsBehindThePlayerForTheCeilingMonster) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    std::string error;
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
    test.Step();
    auto* scare = test.world().FindFirstOfType<BehindYouMonsterJumpscare>();
    ASSERT_NE(scare, nullptr);
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "BehindYouMonsterJumpscare"), 0);
    EXPECT_EQ(scare->CurrentState(), State::LockedByFirstJumpscare);
    ASSERT_TRUE(scare->firstJumpscare);
    EXPECT_EQ(scare->firstJumpscare.Get(), test.world().FindFirstOfType<CeilingMonsterJumpscare>());
    ASSERT_NE(scare->PlayerCamera(), nullptr);
    EXPECT_EQ(scare->PlayerCamera()->ObjectName(), "Main Camera");
    EXPECT_TRUE(scare->uvRevealPoint);
    EXPECT_TRUE(scare->noteRoot);
    EXPECT_TRUE(scare->noteHiddenPose);
    EXPECT_TRUE(scare->noteRevealedPose);
    ASSERT_TRUE(scare->monsterAnimator);
    for (const char* trigger : {"Jumpscare", "Jump"}) {
        bool found = false;
        for (const AnimatorControllerParameter& p : scare->monsterAnimator->Parameters())
            found |= p.name == trigger && p.type == AnimatorControllerParameterType::Trigger;
        EXPECT_TRUE(found) << trigger;
    }
    EXPECT_TRUE(scare->jumpscareSound);
    EXPECT_TRUE(scare->noteSlideSound);
    // Hidden and out of sight: the monster stands behind a player who reads the note (a metre
    // from it, towards the start, at eye height), close and facing them; the note is hidden.
    EXPECT_FALSE(scare->IsMonsterVisible());
    ASSERT_FALSE(scare->monsterRenderers.empty());
    for (const Ref<Renderer>& renderer : scare->monsterRenderers)
        EXPECT_FALSE(renderer->Enabled());
    EXPECT_FALSE(scare->noteVisualRoot->ActiveSelf());
    const Transform* view = scare->playerView.Get();
    ASSERT_NE(view, nullptr);
    const Vector3 note = scare->noteRevealedPose->Position();
    const Vector3 towardsStart = glm::normalize(Vector3(view->Position().x - note.x, 0, view->Position().z - note.z));
    const Vector3 reader = Vector3(note.x, view->Position().y, note.z) + towardsStart;
    const Vector3 toMonster = scare->MonsterSpawnPosition() - reader;
    EXPECT_GT(math::Angle(-towardsStart, Vector3(toMonster.x, 0, toMonster.z)), 120.0f);
    EXPECT_LT(glm::length(Vector3(toMonster.x, 0, toMonster.z)), 2.0f) << "close enough to be heard";
    EXPECT_LT(
        math::Angle(math::ForwardOf(scare->MonsterSpawnRotation()), -Vector3(toMonster.x, 0, toMonster.z)),
        30.0f);
    // The note lies ahead of the start, the turn-around point in front of the view.
    const Vector3 toNote = scare->noteRevealedPose->Position() - view->Position();
    EXPECT_LT(math::Angle(view->Forward(), Vector3(toNote.x, 0, toNote.z)), 60.0f);
}

TEST(BehindYouMonsterJumpscare, GameplaySceneRunsFromTheCeilingMonsterToTheKey) {
    // The whole chain as a player plays it: the ceiling monster first, then the note's mark
    // from the desk, turning round to the monster, and the key that the window scare releases.
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    TestWorld test;
    TraceProbe trace(test.world());
    InstallSceneFiles(test.world(), assets);
    std::string error;
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
    test.Step();
    World& world = test.world();
    auto* ceiling = world.FindFirstOfType<CeilingMonsterJumpscare>();
    auto* scare = world.FindFirstOfType<BehindYouMonsterJumpscare>();
    auto* window = world.FindFirstOfType<WindowLightningJumpscare>();
    GameObject* torchObject = world.Find("UV Torch");
    GameObject* ceilingMark = world.Find("Ceiling Mark");
    GameObject* head = world.Find("Player/Camera Offset/Main Camera");
    GameObject* handObject = world.Find("Player/Camera Offset/Right Hand");
    auto* manager = world.FindFirstOfType<XRInteractionManager>();
    ASSERT_TRUE(ceiling && scare && window && torchObject && ceilingMark && head && handObject && manager);
    EXPECT_EQ(window->secondJumpscare.Get(), scare);
    ASSERT_TRUE(window->keyRoot);
    EXPECT_FALSE(window->keyRoot->ActiveSelf());
    auto* torch = torchObject->GetComponent<UVFlashlight>();
    auto* grab = torchObject->GetComponent<XRGrabInteractable>();
    auto* hand = handObject->GetComponent<XRBaseInteractor>();
    ASSERT_TRUE(torch && grab && hand);
    EXPECT_EQ(scare->uvFlashlight.Get(), torch);
    // The animated monster root got a movement root of its own.
    EXPECT_TRUE(scare->CreatedRuntimeMovementRoot());
    ASSERT_NE(scare->MovementRoot(), nullptr);
    EXPECT_EQ(scare->MovementRoot()->GetGameObject().Name(), "Monster_MovementRoot");
    EXPECT_EQ(test.log().Count(LogLevel::Info,
                               "BehindYouMonsterJumpscare on 'Behind You Encounter' created a "
                               "runtime movement root for 'Monster'"),
              1);

    if (auto* body = torchObject->GetComponent<Rigidbody>())
        body->SetKinematic(true);
    if (auto* driver = head->GetComponent<TrackedPoseDriver>())
        driver->SetEnabled(false);
    manager->SelectEnter(*hand, *grab);
    manager->ActivateEnter(*hand, *grab);
    manager->ActivateExit(*hand, *grab);
    manager->SelectExit(*hand, *grab);
    ASSERT_TRUE(torch->IsOn());
    Transform& view = head->GetTransform();
    Transform& torchPose = torchObject->GetTransform();
    const auto holdTorchAt = [&](const Vector3& target) {
        torchPose.SetPosition(view.Position() + Vector3(0.2f, -0.4f, 0.2f));
        torchPose.SetRotation(math::LookRotation(target - torchPose.Position()));
    };
    const auto lookAt = [&](const Vector3& target) {
        view.SetRotation(math::LookRotation(target - view.Position()));
    };

    // The note's mark lit while the ceiling monster waits: nothing happens.
    view.SetPosition({0.8f, 1.6f, 1.5f});
    holdTorchAt(scare->uvRevealPoint->Position());
    lookAt(scare->uvRevealPoint->Position());
    test.Step(30);
    EXPECT_EQ(scare->CurrentState(), State::LockedByFirstJumpscare);

    // The ceiling monster: its mark lit and looked at, until it has gone.
    view.SetPosition({0, 1.6f, 0});
    holdTorchAt(ceilingMark->GetTransform().Position());
    lookAt(ceiling->headBone->Position());
    for (int frame = 0; frame < 10 * 72 && !ceiling->HasFinished(); ++frame)
        test.Step();
    ASSERT_TRUE(ceiling->HasFinished());
    test.Step();
    EXPECT_EQ(scare->CurrentState(), State::WaitingForUvReveal);

    // At the desk, the torch on the note's mark: the note slides out above the desk.
    view.SetPosition({0.8f, 1.6f, 1.5f});
    holdTorchAt(scare->uvRevealPoint->Position());
    lookAt(scare->noteRevealedPose->Position());
    for (int frame = 0; frame < 3 * 72 && scare->CurrentState() != State::WaitingForTurnAround; ++frame)
        test.Step();
    ASSERT_EQ(scare->CurrentState(), State::WaitingForTurnAround);
    EXPECT_TRUE(scare->noteVisualRoot->ActiveSelf());
    EXPECT_EQ(scare->noteRoot->Position(), scare->noteRevealedPose->Position());
    EXPECT_EQ(trace.AudioStartFrames("audio/note-slide.wav").size(), 1u);

    // Turning round to face the room's far side shows the monster; looking at it sets it off.
    holdTorchAt(Vector3(0.8f, 0, 0));
    lookAt(scare->MonsterSpawnPosition() + Vector3(0, 1.6f, 0));
    for (int frame = 0; frame < 72 && scare->CurrentState() == State::WaitingForTurnAround; ++frame)
        test.Step();
    ASSERT_EQ(scare->CurrentState(), State::WaitingForMonsterLook);
    EXPECT_TRUE(scare->IsMonsterVisible());
    EXPECT_FALSE(scare->noteVisualRoot->ActiveSelf());
    lookAt(scare->monsterFocusPoint->Position());
    for (int frame = 0; frame < 5 * 72 && !scare->HasFinished(); ++frame)
        test.Step();
    EXPECT_TRUE(scare->HasFinished());
    EXPECT_FALSE(scare->IsMonsterVisible());
    EXPECT_EQ(trace.AudioStartFrames("audio/behind-you-stinger.ogg").size(), 1u);
    EXPECT_EQ(trace.TriggerFrames("Jumpscare").size(), 1u);
    EXPECT_EQ(trace.TriggerFrames("Jump").size(), 1u);
    // Past the player's head, 2.5 m on, at the monster's own height.
    const Vector3 end = scare->MovementRoot()->Position();
    EXPECT_NEAR(end.y, scare->MonsterSpawnPosition().y, 1e-4f);
    const Vector3 aim(view.Position().x, end.y, view.Position().z);
    EXPECT_NEAR(glm::length(end - aim), 2.5f, 1e-3f);

    // The third scare's gate opens on the next frame.
    test.Step();
    EXPECT_TRUE(window->keyRoot->ActiveSelf());
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "BehindYouMonsterJumpscare"), 0);
}

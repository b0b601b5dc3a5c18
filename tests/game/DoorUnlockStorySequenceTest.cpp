/*
 * These tests drive a DoorUnlockStorySequence through simulated frames of 1/72 s and check what a
 * player would see and hear from the opened lock to the main menu. StoryFixture builds a small
 * world, AddStory puts the ending into it, Unlock opens the lock between frames, and Step advances
 * the frame counter together with the world. RunEnding steps on and notes in a Beats record the
 * frame in which each event first appears, which the timing test compares with frame counts worked
 * out from the durations. The other tests mostly shorten the delays and loop, under a frame limit,
 * until a state or the logo appears. One test loads the real gameplay scene from an asset folder
 * and plays the same path with its own key, hand and door.
 */
#include "game/DoorUnlockStorySequence.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestClips.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XRSimpleInteractable.h"
#include "engine/xr/XRSocketInteractor.h"
#include "game/SocketDoorLock.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

using namespace bl;
using bl::testing::TestWorld;
using State = DoorUnlockStorySequence::SequenceState;

namespace {

// Timing checks count in these frames, so 72 frames are one second and a limit such as 72 * 12
// means twelve seconds.
constexpr float Frame = 1.0f / 72.0f;

// Builds a controller with two states and a one-way transition from "Breathing" to "Dragged",
// taken when the trigger fires. The trigger name goes into both the parameter list and the
// condition, so another name gives a valid controller that has no "Dragged" trigger, although the
// state keeps that name.
std::shared_ptr<const AnimatorController> CharacterController(World& world, const char* trigger = "Dragged") {
    std::string error;
    const std::string text = std::string(R"({ "parameters": [ { "name": ")") + trigger +
                             R"(", "type": "trigger" } ], "states": [ { "name": "Breathing", "transitions": [
                             { "to": "Dragged", "conditions": [ { "parameter": ")" +
                             trigger + R"(" } ] } ] }, { "name": "Dragged" } ] })";
    auto controller =
        AnimatorController::Parse(world.Assets(), text, "animation/test-character.controller.json", error);
    // EXPECT does not leave the function, so a parse error is reported with its text and a null
    // controller is still returned.
    EXPECT_NE(controller, nullptr) << error;
    return controller;
}

// The player's head at (0, 1.6, 0) looking along +z; a door lock that opens at once when the
// test turns its key; a character with an animator on its root 3 m ahead of the player; a logo;
// and a "MainMenu" scene whose loads are counted by frame.
struct StoryFixture {
    // Members are initialised in the order they are declared here, and the references below are
    // bound to objects created in this world, so it has to stay first. The same holds for
    // `lockObject` before the components added to it.
    TestWorld w;
    GameObject& head;
    XRInteractionManager& manager;
    GameObject& lockObject;
    XRSocketInteractor& socket;
    XRSimpleInteractable& turn;
    XRGrabInteractable& key;
    SocketDoorLock& lock;
    GameObject& character;
    Animator& characterAnimator;
    GameObject& logo;
    // Null until AddStory has run. RunEnding dereferences it, so the ending must be added before
    // the beats are recorded.
    DoorUnlockStorySequence* story = nullptr;
    // Counts the calls to the world's Step made through this fixture. AddStory already uses one,
    // so it is 1 when a test gets the ending back.
    int frame = 0;
    std::vector<int> menuLoads;
    // The last argument of each tone is the path under which RunEnding records its beat, so these
    // names must match the ones passed to Beats::At. The lengths matter too: the 1.5 s breathing
    // line delays the scream by 108 frames, and the 4 s scream must still be sounding when the
    // disabling test stops it.
    std::shared_ptr<const AudioClip> suspense = bl::testing::ToneClip(4.0f, 8000, 60.0f, 0.5f, "suspense");
    std::shared_ptr<const AudioClip> breathing = bl::testing::ToneClip(1.5f, 8000, 200.0f, 0.5f, "breathing");
    std::shared_ptr<const AudioClip> scream = bl::testing::ToneClip(4.0f, 8000, 900.0f, 0.5f, "scream");
    std::shared_ptr<const AudioClip> sting = bl::testing::ToneClip(2.0f, 8000, 120.0f, 0.5f, "sting");

    // The lock object is inactive while its components are added and is switched on only after the
    // turn handle and duration are set. With `menuLoadable` false no "MainMenu" scene is
    // registered, so a request to load it fails.
    explicit StoryFixture(bool menuLoadable = true)
        : head(w.Create("Head", {0, 1.6f, 0})),
          manager(w.Create("XR Interaction Manager").AddComponent<XRInteractionManager>()),
          lockObject(MakeInactive(w.Create("Lock", {1, 1, 2}))),
          socket(lockObject.AddComponent<XRSocketInteractor>()),
          turn(lockObject.AddComponent<XRSimpleInteractable>()), key(MakeKey(w.Create("Key", {3, 1, 0}))),
          lock(lockObject.AddComponent<SocketDoorLock>()), character(w.Create("Ending Character", {0, 0, 3})),
          characterAnimator(character.AddComponent<Animator>()), logo(w.Create("Ending Logo")) {
        lock.turnInteractable = &turn;
        // With no turning time the lock opens inside the select event itself, which lets Unlock
        // check it without stepping a frame.
        lock.keyTurnDuration = 0.0f;
        lockObject.SetActive(true);
        characterAnimator.runtimeAnimatorController = CharacterController(w.world());
        if (menuLoadable) {
            SceneManager& scenes = w.world().Scenes();
            scenes.RegisterScene("MainMenu", "MainMenu");
            scenes.SetBuilder(
                [this](World&, const std::string&, std::vector<std::unique_ptr<GameObject>>&, std::string&) {
                    // The builder runs inside the world's Step, after the counter was raised, so
                    // the number stored is the frame that performed the load. It captures `this`,
                    // so the fixture must stay where it was constructed.
                    menuLoads.push_back(frame);
                    return true;
                });
        }
    }
    // Returns its argument so that the object can be deactivated within the constructor's
    // initialiser list, before the first component is added.
    static GameObject& MakeInactive(GameObject& object) {
        object.SetActive(false);
        return object;
    }
    static XRGrabInteractable& MakeKey(GameObject& object) {
        object.AddComponent<SphereCollider>().radius = 0.03f;
        return object.AddComponent<XRGrabInteractable>();
    }
    // Adds the ending the way the scene sets it up (`configure` may change fields first) and runs
    // one frame.
    template <class F> DoorUnlockStorySequence& AddStory(F&& configure) {
        // The object stays inactive until `configure` has run, so the ending first becomes active
        // with its final field values. `doorLock` and `characterRoot` are left unset on purpose of
        // the creation test, which expects the ending to fill them in.
        GameObject& object = w.Create("Ending");
        object.SetActive(false);
        story = &object.AddComponent<DoorUnlockStorySequence>();
        story->playerView = &head.GetTransform();
        story->characterAnimator = &characterAnimator;
        story->suspenseSound = suspense;
        story->breathingVoiceline = breathing;
        story->screamVoiceline = scream;
        story->endingSound = sting;
        story->endingLogoRoot = &logo;
        configure(*story);
        object.SetActive(true);
        Step();
        return *story;
    }
    DoorUnlockStorySequence& AddStory() {
        return AddStory([](DoorUnlockStorySequence&) {});
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Raised before the world steps, so code that runs during the step sees the number of
            // the current frame.
            ++frame;
            w.Step();
        }
    }
    // Inserts the key and turns it: the lock opens at once, outside the frame.
    void Unlock() {
        // The event is invoked by hand with empty arguments instead of selecting the handle
        // through the manager. The ending first sees the open lock in the next Step, so its first
        // frame is `frame + 1`. A failed ASSERT here leaves only this function, and the calling
        // test carries on.
        manager.SelectEnter(socket, key);
        turn.selectEntered.Invoke(SelectEnterEventArgs{});
        ASSERT_TRUE(lock.IsUnlocked());
    }
    Vector3 CharacterPosition() const { return character.GetTransform().Position(); }
};

// What a player notices, frame by frame: each beat once, with the frame it first happened in.
struct Beats {
    std::map<std::string, int> first;
    // `try_emplace` leaves an existing entry alone, so RunEnding can mark a lasting condition in
    // every frame and still keep the first one.
    void Mark(const std::string& beat, int frame) { first.try_emplace(beat, frame); }
    // Returns -1 for a beat that never happened, a value no real frame has because counting starts
    // at 1.
    int At(const std::string& beat) const {
        auto it = first.find(beat);
        return it == first.end() ? -1 : it->second;
    }
};

// Steps until the menu load (or `limit` frames) and records the beats. Sound beats are the frames
// in which a one-shot of that clip starts on any of the ending's sources.
Beats RunEnding(StoryFixture& f, int limit = 72 * 20) {
    Beats beats;
    // A one-shot stays in its source's list over many frames. Its voice id is entered here the
    // first time it is seen, so it counts as a start only once.
    std::set<std::uint64_t> seen;
    auto collect = [&] {
        for (AudioSource* source : {f.story->suspenseAudioSource.Get(), f.story->voiceAudioSource.Get(),
                                    f.story->endingAudioSource.Get()}) {
            if (!source)
                continue;
            for (const AudioVoice& voice : source->OneShots())
                if (seen.insert(voice.id).second)
                    beats.Mark(voice.clip->Path(), f.frame);
        }
        if (f.story->State() == State::DraggingAway)
            beats.Mark("drag", f.frame);
        if (f.story->State() == State::ShowingEnding)
            beats.Mark("fade", f.frame);
        if (f.story->EndingOverlayAlpha() >= 1.0f)
            beats.Mark("black", f.frame);
        if (f.logo.ActiveSelf())
            beats.Mark("logo", f.frame);
        if (f.characterAnimator.CurrentStateName() == "Dragged")
            beats.Mark("Dragged", f.frame);
    };
    for (int i = 0; i < limit; ++i) {
        // The frame is stepped first and inspected afterwards, so each beat carries the number of
        // the frame that produced it. The limit of 1440 frames leaves room over the longest case,
        // which takes about 1023.
        f.Step();
        // The menu replaced the scene at the end of that frame: the ending is gone.
        if (!f.menuLoads.empty()) {
            beats.Mark("menu", f.menuLoads[0]);
            break;
        }
        // This must come after the menu check, because it reads the ending, its sources and the
        // character, which no longer exist once the scene has been replaced.
        collect();
        if (f.story->State() == State::DraggingAway || f.story->State() == State::ShowingEnding) {
            // The target (0, 0, 6) is the fixture's default start at z = 3 plus 3 m straight away
            // from the player, so this beat has a meaning only for tests that leave both
            // unchanged. The state is still DraggingAway during the pause after the movement, so
            // arrival can be seen well before the fade.
            const Vector3 p = f.CharacterPosition();
            if (glm::length(p - Vector3(0, 0, 6)) < 1e-4f)
                beats.Mark("arrived", f.frame);
        }
    }
    return beats;
}

// The frame (counted from the movement's first) at which the default ease-in-out movement of
// `distance` metres at `speed` first comes within `reach` of its end, the rule the movement stops
// by; frames of 1/72 s.
int DragFrames(float distance, float speed, float reach) {
    // For 3 m at 1.75 m/s this is 1.714 s, or 123.4 frames. The loop ends at frame 124 at the
    // latest, where `t` is clamped to 1 and no distance remains, and sooner if the eased position
    // comes within `reach` before that.
    const float duration = distance / speed;
    for (int k = 1;; ++k) {
        const float t = std::min(k * Frame / duration, 1.0f);
        if (distance * (1.0f - math::EaseInOut(t)) <= reach)
            return k;
    }
}

// Allows one frame either way, since adding up frame times in floating point can end a wait just
// before or just after the exact multiple.
void ExpectNear(int actual, int expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1) << what << " at frame " << actual << ", expected about " << expected;
}

} // namespace

TEST(DoorUnlockStorySequence, CreationMakesItsSourcesMovementRootAndHiddenOverlay) {
    StoryFixture f;
    DoorUnlockStorySequence& story = f.AddStory();
    EXPECT_EQ(story.doorLock.Get(), &f.lock);
    EXPECT_EQ(story.characterRoot.Get(), &f.character.GetTransform());
    ASSERT_NE(story.MovementRoot(), nullptr);
    EXPECT_EQ(story.MovementRoot()->GetGameObject().Name(), "Ending Character_MovementRoot");
    EXPECT_EQ(f.character.GetTransform().Parent(), story.MovementRoot());
    // Putting the character under the new movement root must not shift it, so its world position
    // is compared exactly.
    EXPECT_EQ(f.CharacterPosition(), Vector3(0, 0, 3));
    // Creating the movement root is the only thing logged here, so this also shows that setup gave
    // no warnings.
    ASSERT_EQ(f.w.log().Messages().size(), 1u);
    EXPECT_EQ(f.w.log().Messages()[0].level, LogLevel::Info);
    EXPECT_EQ(f.w.log().Messages()[0].text,
              "DoorUnlockStorySequence on 'Ending' created a runtime movement root for 'Ending Character' so "
              "dragged movement does not fight the animated root transform.");

    struct Expected {
        AudioSource* source;
        const char* name;
        const GameObject* parent;
        float blend;
    };
    // Only the voice is fully spatial and sits on the character, so it travels along when the
    // character is dragged. The other two belong to the ending's own object and play without a
    // position.
    for (const Expected& e :
         {Expected{story.suspenseAudioSource.Get(), "SuspenseAudio", &story.GetGameObject(), 0},
          Expected{story.voiceAudioSource.Get(), "CharacterVoiceAudio", &f.character, 1},
          Expected{story.endingAudioSource.Get(), "EndingAudio", &story.GetGameObject(), 0}}) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.source, nullptr);
        EXPECT_EQ(e.source->ObjectName(), e.name);
        EXPECT_EQ(&e.source->GetTransform().Parent()->GetGameObject(), e.parent);
        EXPECT_FALSE(e.source->playOnAwake);
        EXPECT_FALSE(e.source->loop);
        EXPECT_EQ(e.source->spatialBlend, e.blend);
        EXPECT_EQ(e.source->dopplerLevel, 0.0f);
        EXPECT_FLOAT_EQ(e.source->minDistance, 0.1f);
        EXPECT_FLOAT_EQ(e.source->maxDistance, 12.0f);
    }

    GameObject* overlay = story.EndingOverlayObject();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->Name(), "DoorUnlockEndingOverlay");
    EXPECT_EQ(overlay->GetTransform().Parent(), &f.head.GetTransform());
    EXPECT_EQ(overlay->GetComponent<Collider>(), nullptr);
    EXPECT_FALSE(story.EndingOverlayRenderer()->Enabled());
    ASSERT_NE(story.EndingOverlayMaterial(), nullptr);
    EXPECT_EQ(story.EndingOverlayMaterial()->Name(), "DoorUnlockEndingOverlayMaterial");
    EXPECT_EQ(story.EndingOverlayMaterial()->GetColor(), Color(0, 0, 0, 0));
    // Without a camera: 45 degrees half angle, aspect 1.6, 15 % padding at 6 cm.
    const Transform& quad = overlay->GetTransform();
    // At 6 cm the half height is 0.06 × tan(45°) = 0.06, so the full height is 0.12, or 0.138 with
    // the padding. Times the aspect of 1.6 that gives a width of 0.2208.
    EXPECT_EQ(quad.LocalPosition(), Vector3(0, 0, 0.06f));
    EXPECT_NEAR(quad.LocalScale().x, 0.2208f, 1e-4f);
    EXPECT_NEAR(quad.LocalScale().y, 0.138f, 1e-4f);
    EXPECT_FALSE(f.logo.ActiveSelf());
    EXPECT_EQ(story.State(), State::WaitingForUnlock);
}

TEST(DoorUnlockStorySequence, TheEndingPlaysItsBeatsOnTimeAndLoadsTheMenu) {
    struct Case {
        const char* name;
        bool withBreathing;
    };
    for (const Case& c : {Case{"breathing line of 1.5 s", true}, Case{"no breathing line", false}}) {
        SCOPED_TRACE(c.name);
        StoryFixture f;
        DoorUnlockStorySequence& story = f.AddStory([&](DoorUnlockStorySequence& s) {
            if (!c.withBreathing)
                s.breathingVoiceline = nullptr;
        });
        f.Step();
        f.Step();
        EXPECT_EQ(story.State(), State::WaitingForUnlock);
        f.Unlock();
        // Unlock runs between frames, so the ending cannot react before the next one. All expected
        // times below are counted from there.
        const int start = f.frame + 1; // the frame that sees the lock open
        const Beats beats = RunEnding(f);
        // 1.5 s × 72 is 108 frames. Without a clip the sequence goes straight on to the scream and
        // this part of the wait drops out.
        const int breathingLength = c.withBreathing ? 108 : 0;
        const int drag = DragFrames(3.0f, 1.75f, 0.05f);

        EXPECT_EQ(beats.At("suspense"), start);
        if (c.withBreathing)
            ExpectNear(beats.At("breathing"), start + 216, "breathing");
        else
            EXPECT_EQ(beats.At("breathing"), -1);
        // The default wait after the unlock is 3 s, or 216 frames, and the breathing line must be
        // over before the scream starts.
        ExpectNear(beats.At("scream"), start + 216 + breathingLength, "scream");
        EXPECT_EQ(beats.At("Dragged"), beats.At("scream"));
        EXPECT_EQ(beats.At("drag"), beats.At("scream")); // no lead-in
        // The movement snaps to its end as soon as it is within 5 cm of it: before its 1.714 s.
        ExpectNear(beats.At("arrived"), beats.At("scream") + drag - 1, "arrival");
        // The full duration rounds up to 124 frames, so this confirms that the snap really
        // shortens the movement and that the arrival check above tests the early stop.
        EXPECT_LT(drag, static_cast<int>(std::ceil(3.0f / 1.75f / Frame)));
        // 144 frames are the 2 s pause between arrival and fade. The fade then takes 72 frames and
        // the logo stays for 360, or 5 s, before the menu is requested.
        ExpectNear(beats.At("fade"), beats.At("arrived") + 144, "fade");
        // The fade's last step reaches full alpha; the logo follows on the frame the fade ends.
        ExpectNear(beats.At("black"), beats.At("fade") + 71, "black");
        ExpectNear(beats.At("logo"), beats.At("fade") + 72, "logo");
        EXPECT_LE(beats.At("black"), beats.At("logo"));
        EXPECT_EQ(beats.At("sting"), beats.At("logo"));
        ASSERT_EQ(f.menuLoads.size(), 1u);
        ExpectNear(beats.At("menu"), beats.At("logo") + 360, "menu request");
        // About 12.7 s plus the breathing line in all.
        const float seconds = static_cast<float>(f.menuLoads[0] - start) * Frame;
        // 3 s + 1.714 s + 2 s + 1 s + 5 s gives 12.71 s. That uses the full movement time, so the
        // early snap makes the real run slightly shorter, which the tolerance of 0.2 s covers.
        EXPECT_NEAR(seconds, 12.71f + static_cast<float>(breathingLength) * Frame, 0.2f);
    }
}

TEST(DoorUnlockStorySequence, TheCharacterIsDraggedThreeMetresAwayFromThePlayer) {
    struct Case {
        const char* name;
        Vector3 characterAt;
        Vector3 viewForward;
        bool keepHeight;
        Vector3 expectedEnd;
    };
    // A view tilted downwards with unit length. Reversed and scaled to 3 m it becomes (0, 1.8,
    // -2.4), which explains the last two expected ends: the first loses its 1.8 m of height, the
    // second keeps it.
    const Vector3 down = math::Normalize({0, -0.6f, 0.8f});
    const Case cases[] = {
        {"ahead, away along the ground", {0, 0, 3}, {0, 0, 1}, true, {0, 0, 6}},
        {"off to the side and higher", {4, 2, 0}, {0, 0, 1}, true, {7, 2, 0}},
        {"height not kept, direction still horizontal", {0, 0, 3}, {0, 0, 1}, false, {0, 0, 6}},
        // Straight below the head the reverse view direction is used, vertical part included;
        // keeping the height then drops that part at the end, so the path is shorter.
        {"under the head: back along the view", {0, 0, 0}, down, true, {0, 0, -2.4f}},
        {"under the head, height not kept", {0, 0, 0}, down, false, {0, 1.8f, -2.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryFixture f;
        // The character and the head are placed before the ending is added, because the movement
        // root is created from the character's position at that time.
        f.character.GetTransform().SetPosition(c.characterAt);
        f.head.GetTransform().SetRotation(math::LookRotation(c.viewForward));
        DoorUnlockStorySequence& story = f.AddStory([&](DoorUnlockStorySequence& s) {
            s.keepCharacterHeight = c.keepHeight;
            s.voicelineDelayAfterUnlock = 0;
            s.breathingVoiceline = nullptr;
        });
        f.Unlock();
        Vector3 previous = f.CharacterPosition();
        float travelled = 0;
        // 216 frames cover the movement of at most 124 frames and reach into the 144-frame pause
        // after it, so the character has come to rest even if the loop ends by its count.
        for (int i = 0; i < 72 * 3 && story.State() != State::ShowingEnding; ++i) {
            f.Step();
            travelled += glm::length(f.CharacterPosition() - previous);
            previous = f.CharacterPosition();
        }
        // Summing the steps and comparing with the direct distance catches detours and overshoots,
        // which a check of the end position alone would miss.
        EXPECT_NEAR(glm::length(f.CharacterPosition() - c.expectedEnd), 0.0f, 1e-4f);
        // A straight line.
        EXPECT_NEAR(travelled, glm::length(c.expectedEnd - c.characterAt), 1e-3f);
        // The character itself keeps its local pose under the movement root.
        EXPECT_EQ(f.character.GetTransform().LocalPosition(), Vector3(0.0f));
    }
}

TEST(DoorUnlockStorySequence, TheCharacterCanTurnTowardsWhereItIsDragged) {
    StoryFixture f;
    // Placed to the player's right, so that the drag direction is +x while the movement root still
    // faces +z, a quarter turn away.
    f.character.GetTransform().SetPosition({3, 0, 0});
    DoorUnlockStorySequence& story = f.AddStory([](DoorUnlockStorySequence& s) {
        s.rotateTowardsDragDirection = true;
        s.voicelineDelayAfterUnlock = 0;
        s.breathingVoiceline = nullptr;
    });
    f.Unlock();
    f.Step(); // suspense, scream and the first step of the movement
    // One frame leaves 90 × exp(-8/72), about 80.5 degrees. After a full second only 90 × exp(-8),
    // about 0.03 degrees, would remain, so the limit of 1 degree at the end is easily met.
    const float firstStep = math::Angle(story.MovementRoot()->Rotation(), math::LookRotation({1, 0, 0}));
    // One step of exponential smoothing at 8 per second from facing +z (90 degrees off).
    EXPECT_NEAR(firstStep, 90.0f * std::exp(-8.0f * Frame), 1.0f);
    for (int i = 0; i < 200 && story.State() == State::DraggingAway; ++i)
        f.Step();
    EXPECT_LT(math::Angle(story.MovementRoot()->Rotation(), math::LookRotation({1, 0, 0})), 1.0f);
}

TEST(DoorUnlockStorySequence, TheOverlayFadesLinearlyToFullAlphaWhateverTheColoursAlpha) {
    StoryFixture f;
    // The camera is added before the ending so that it is found on the player view, and its field
    // of view and aspect replace the defaults used for the overlay.
    Camera& camera = f.head.AddComponent<Camera>();
    camera.fieldOfView = 90;
    camera.aspect = 2;
    DoorUnlockStorySequence& story = f.AddStory([](DoorUnlockStorySequence& s) {
        s.endingFadeColor = Color(0.2f, 0.1f, 0.05f, 0.5f);
        s.voicelineDelayAfterUnlock = 0;
        s.breathingVoiceline = nullptr;
        s.delayAfterDragBeforeFade = 0;
    });
    EXPECT_EQ(story.PlayerCamera(), &camera);
    f.Unlock();
    std::vector<float> alphas;
    for (int i = 0; i < 72 * 4 && story.State() != State::Finished && !f.logo.ActiveSelf(); ++i) {
        f.Step();
        // The frame that enters ShowingEnding already advances the fade by one step, so the first
        // value recorded is 1/72 and not 0.
        if (story.State() == State::ShowingEnding)
            alphas.push_back(story.EndingOverlayAlpha());
    }
    ASSERT_GE(alphas.size(), 72u);
    // Compares only the first 60 values, which keeps the check on the ramp and away from the end,
    // where alpha is held at 1.
    for (std::size_t i = 0; i + 1 < alphas.size() && i < 60; ++i)
        EXPECT_NEAR(alphas[i], static_cast<float>(i + 1) * Frame, 1e-4f) << i;
    EXPECT_EQ(story.EndingOverlayAlpha(), 1.0f);
    EXPECT_TRUE(story.EndingOverlayRenderer()->Enabled());
    // The configured alpha of 0.5 neither limits nor scales the fade. Only the red, green and blue
    // parts are taken from the colour.
    EXPECT_EQ(story.EndingOverlayMaterial()->GetColor(), Color(0.2f, 0.1f, 0.05f, 1.0f));
    // Placed from the camera: 2 × 0.06 × tan(45°) high, twice that wide, plus 15 %.
    const Vector3 scale = story.EndingOverlayObject()->GetTransform().LocalScale();
    EXPECT_NEAR(scale.y, 0.12f * 1.15f, 1e-4f);
    EXPECT_NEAR(scale.x, 0.24f * 1.15f, 1e-4f);
}

TEST(DoorUnlockStorySequence, MissingTriggerAndUnloadableMenuAreReportedAndTheEndingStillFinishes) {
    StoryFixture f(/*menuLoadable=*/false);
    // This controller is valid but knows only "Pulled", so firing "Dragged" finds no such trigger.
    // It is swapped in before the ending is added.
    f.characterAnimator.runtimeAnimatorController = CharacterController(f.w.world(), "Pulled");
    DoorUnlockStorySequence& story = f.AddStory([](DoorUnlockStorySequence& s) {
        s.voicelineDelayAfterUnlock = 0;
        s.breathingVoiceline = nullptr;
    });
    f.Unlock();
    // With the first two waits removed the run takes about 1.7 + 2 + 1 + 5 = 9.7 s, which fits the
    // limit of 12 s.
    for (int i = 0; i < 72 * 12 && story.State() != State::Finished; ++i)
        f.Step();
    ASSERT_EQ(story.State(), State::Finished);
    std::vector<std::string> warnings;
    for (const LogMessage& message : f.w.log().Messages())
        if (message.level == LogLevel::Warning) {
            warnings.push_back(message.text);
            EXPECT_EQ(message.context.Get(), static_cast<Object*>(&story));
        }
    // The order follows the story: the trigger is missed when the drag begins, the menu only after
    // the logo has been shown.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "DoorUnlockStorySequence on 'Ending' could not find Animator trigger 'Dragged' on "
                           "'Ending Character'.");
    EXPECT_EQ(warnings[1],
              "DoorUnlockStorySequence on 'Ending' could not load main menu scene 'MainMenu'. Add it "
              "to Build Settings after you create it.");
    EXPECT_TRUE(f.logo.ActiveSelf()); // the player stays with the logo shown
    // The movement does not depend on the animation, so the character still arrives 3 m further
    // away.
    EXPECT_NEAR(glm::length(f.CharacterPosition() - Vector3(0, 0, 6)), 0.0f, 1e-5f);
}

TEST(DoorUnlockStorySequence, NoMenuLoadWhenTurnedOffOrBlank) {
    for (const bool blankName : {false, true}) {
        // The menu is registered and loadable in this fixture, so an empty `menuLoads` means that
        // no load was asked for, not that one failed.
        StoryFixture f;
        DoorUnlockStorySequence& story = f.AddStory([&](DoorUnlockStorySequence& s) {
            s.voicelineDelayAfterUnlock = 0;
            s.breathingVoiceline = nullptr;
            if (blankName)
                s.mainMenuSceneName = "  ";
            else
                s.loadMainMenuAfterEnding = false;
        });
        f.Unlock();
        for (int i = 0; i < 72 * 12 && story.State() != State::Finished; ++i)
            f.Step();
        f.Step();
        EXPECT_EQ(story.State(), State::Finished);
        EXPECT_TRUE(f.menuLoads.empty());
        for (const LogMessage& message : f.w.log().Messages())
            EXPECT_NE(message.level, LogLevel::Warning) << message.text;
    }
}

TEST(DoorUnlockStorySequence, DisablingStopsAndClearsAndEnablingAgainStartsOverWhileTheLockIsOpen) {
    StoryFixture f;
    DoorUnlockStorySequence& story = f.AddStory([](DoorUnlockStorySequence& s) {
        s.voicelineDelayAfterUnlock = 0;
        s.breathingVoiceline = nullptr;
        s.delayAfterDragBeforeFade = 0;
        // A fade of 2 s gives the loop below a wide stretch in which to stop at half alpha, about
        // 2.7 s after the unlock and so within the 4 s scream.
        s.endingFadeDuration = 2;
    });
    f.Unlock();
    for (int i = 0; i < 72 * 3 && story.EndingOverlayAlpha() < 0.5f; ++i)
        f.Step();
    ASSERT_EQ(story.State(), State::ShowingEnding);
    AudioSource* voice = story.voiceAudioSource.Get();
    ASSERT_FALSE(voice->OneShots().empty()); // the scream still sounds
    story.SetEnabled(false);
    EXPECT_TRUE(voice->OneShots().empty());
    EXPECT_TRUE(story.suspenseAudioSource->OneShots().empty());
    EXPECT_EQ(story.EndingOverlayAlpha(), 0.0f);
    EXPECT_FALSE(story.EndingOverlayRenderer()->Enabled());
    EXPECT_FALSE(f.logo.ActiveSelf());
    EXPECT_EQ(story.State(), State::ShowingEnding); // left as it was until enabled again
    const Vector3 stoppedAt = f.CharacterPosition();
    // Only about 1 s of fade and 5 s of logo were left, so a sequence still running in the
    // background would have requested the menu within these 8 s.
    for (int i = 0; i < 72 * 8; ++i)
        f.Step();
    EXPECT_TRUE(f.menuLoads.empty());
    EXPECT_EQ(f.CharacterPosition(), stoppedAt);

    // Enabling resets the sequence at once, before any frame runs: the state and the character's
    // position are back at their start. The next step then finds the lock open and begins again.
    story.SetEnabled(true);
    EXPECT_EQ(story.State(), State::WaitingForUnlock);
    EXPECT_EQ(f.CharacterPosition(), Vector3(0, 0, 3));
    f.Step();
    EXPECT_NE(story.State(), State::WaitingForUnlock); // the lock is still open
    EXPECT_EQ(story.suspenseAudioSource->OneShots().size(), 1u);
}

TEST(DoorUnlockStorySequence, ResetSequenceGoesBackToWaitingAndReusesWhatItBuilt) {
    StoryFixture f;
    DoorUnlockStorySequence& story = f.AddStory([](DoorUnlockStorySequence& s) {
        s.voicelineDelayAfterUnlock = 0;
        s.breathingVoiceline = nullptr;
        s.loadMainMenuAfterEnding = false;
    });
    // These addresses are compared after the reset to show that the same objects are used again.
    GameObject* overlay = story.EndingOverlayObject();
    Transform* movementRoot = story.MovementRoot();
    AudioSource* suspense = story.suspenseAudioSource.Get();
    f.Unlock();
    for (int i = 0; i < 72 * 12 && story.State() != State::Finished; ++i)
        f.Step();
    ASSERT_EQ(story.State(), State::Finished);
    // The lock is still open during these frames, so this shows that a finished sequence does not
    // start again by itself.
    f.Step(10);
    EXPECT_EQ(story.State(), State::Finished); // terminal
    // The lock has to be closed as well. If it stayed open, the reset sequence would start over on
    // the next frame.
    f.lock.ResetLock();
    story.ResetSequence();
    EXPECT_EQ(story.State(), State::WaitingForUnlock);
    EXPECT_EQ(story.EndingOverlayObject(), overlay);
    EXPECT_EQ(story.MovementRoot(), movementRoot);
    EXPECT_EQ(story.suspenseAudioSource.Get(), suspense);
    EXPECT_EQ(f.CharacterPosition(), Vector3(0, 0, 3));
    EXPECT_FALSE(f.logo.ActiveSelf());
    EXPECT_EQ(f.characterAnimator.CurrentStateName(), "Dragged"); // the animator is not reset
    f.Step(30);
    EXPECT_EQ(story.State(), State::WaitingForUnlock); // the lock is closed again
    // Only the one info of the movement root: nothing was built a second time.
    EXPECT_EQ(f.w.log().Messages().size(), 1u);
}

TEST(DoorUnlockStorySequence, WithoutALockOrAPlayerViewTheEndingDoesWhatItCan) {
    {
        // A world with nothing but the ending in it: no lock, character or player. It must keep
        // waiting through a whole second and log nothing.
        TestWorld w;
        GameObject& object = w.Create("Ending");
        DoorUnlockStorySequence& story = object.AddComponent<DoorUnlockStorySequence>();
        w.Step(72);
        EXPECT_EQ(story.doorLock.Get(), nullptr);
        EXPECT_EQ(story.State(), State::WaitingForUnlock);
        EXPECT_EQ(story.EndingOverlayObject(), nullptr); // no player view, no overlay
        EXPECT_TRUE(w.log().Messages().empty());
    }
    // No player view: no fade, but the logo and ending sound still follow the movement pause.
    StoryFixture f;
    DoorUnlockStorySequence& story = f.AddStory([&](DoorUnlockStorySequence& s) {
        s.playerView.Reset();
        s.voicelineDelayAfterUnlock = 0;
        s.breathingVoiceline = nullptr;
    });
    // Confirms that the ending found no replacement for the cleared player view. With one, the
    // rest of this test would check the ordinary path.
    ASSERT_EQ(story.playerView.Get(), nullptr);
    f.Unlock();
    f.Step();
    EXPECT_EQ(story.State(), State::DraggingAway);
    // Without a player there is no direction to drag in, so the character is still at its start
    // after a second frame. The 2 s pause then follows and fits into the 3 s limit below.
    f.Step();
    EXPECT_EQ(f.CharacterPosition(), Vector3(0, 0, 3)); // the drag ended at once
    for (int i = 0; i < 72 * 3 && !f.logo.ActiveSelf(); ++i)
        f.Step();
    EXPECT_TRUE(f.logo.ActiveSelf());
    EXPECT_EQ(story.EndingOverlayObject(), nullptr);
}

TEST(DoorUnlockStorySequence, GameplaySceneKeyInTheLockOpensTheDoorAndTheEndingReturnsToTheMenu) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    std::string error;
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
    test.Step();
    World& world = test.world();
    // These pointers belong to the loaded scene and become invalid when the menu replaces it, so
    // nothing reached through them may be used after the last loop.
    auto* lock = world.FindFirstOfType<SocketDoorLock>();
    auto* story = world.FindFirstOfType<DoorUnlockStorySequence>();
    auto* manager = world.FindFirstOfType<XRInteractionManager>();
    GameObject* head = world.Find("Player/Camera Offset/Main Camera");
    GameObject* handObject = world.Find("Player/Camera Offset/Right Hand");
    GameObject* door = world.Find("Room/Door");
    ASSERT_TRUE(lock && story && manager && head && handObject && door);
    GameObject* logo = story->endingLogoRoot.Get(); // inactive, so no search finds it
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->Name(), "Ending Logo");
    auto* hand = handObject->GetComponent<XRBaseInteractor>();
    auto* doorAnimator = door->GetComponent<Animator>();
    ASSERT_TRUE(hand && doorAnimator);
    EXPECT_EQ(test.log().Count(LogLevel::Warning), 0);
    EXPECT_EQ(story->doorLock.Get(), lock);
    EXPECT_EQ(story->PlayerCamera(), head->GetComponent<Camera>());
    ASSERT_NE(story->MovementRoot(), nullptr);
    ASSERT_NE(lock->turnInteractable.Get(), nullptr);
    EXPECT_FALSE(lock->turnInteractable->Enabled());
    ASSERT_NE(lock->insertedKeyVisual.Get(), nullptr);
    EXPECT_FALSE(lock->insertedKeyVisual->ActiveSelf());
    EXPECT_FALSE(logo->ActiveSelf());
    // The pose drivers are switched off so that they cannot overwrite the head position set below.
    // Either object may lack one, hence the check.
    for (auto* driver :
         {head->GetComponent<TrackedPoseDriver>(), handObject->GetComponent<TrackedPoseDriver>()})
        if (driver)
            driver->SetEnabled(false);
    head->GetTransform().SetPositionAndRotation({0, 1.6f, 1.2f}, math::LookRotation({0, 0, 1}));

    // The room's own key brought to the keyhole (it shows once the scares are over): the socket
    // takes it by itself and the lock captures it.
    ASSERT_NE(lock->requiredKey.Get(), nullptr);
    XRGrabInteractable& keyGrab = *lock->requiredKey.Get();
    GameObject& key = keyGrab.GetGameObject();
    key.SetActive(true);
    // Without gravity the key stays at the keyhole for the few frames the socket is given to pick
    // it up.
    if (auto* body = key.GetComponent<Rigidbody>())
        body->useGravity = false;
    key.GetTransform().SetPosition(lock->keyTurnPivot->Position());
    for (int i = 0; i < 5 && !lock->HasCapturedKey(); ++i)
        test.Step();
    ASSERT_TRUE(lock->HasCapturedKey());
    EXPECT_EQ(lock->CurrentInsertedKey(), &keyGrab);
    EXPECT_TRUE(lock->insertedKeyVisual->ActiveSelf());
    // Once captured, the real key is hidden and the visual inside the lock takes its place. Only
    // then is the turn handle enabled, so selecting it earlier would not test the normal path.
    EXPECT_FALSE(key.ActiveSelf());
    ASSERT_TRUE(lock->turnInteractable->Enabled());

    // The hand selects the turn handle once.
    manager->SelectEnter(*hand, *lock->turnInteractable);
    int frames = 0;
    while (!lock->IsUnlocked() && frames < 72) {
        test.Step();
        ++frames;
    }
    // The selection happens between frames, so this counts whole frames until the lock opens,
    // about 0.36 s. The exact number ties the test to the turning time stored in the scene.
    EXPECT_EQ(frames, 26);
    test.Step(2);
    EXPECT_EQ(doorAnimator->CurrentStateName(), "Open");
    ASSERT_NE(lock->doorAudioSource.Get(), nullptr);
    EXPECT_EQ(lock->doorAudioSource->ObjectName(), "DoorAudio");
    EXPECT_EQ(story->State(), State::WaitingForVoiceline);

    // The ending runs to the menu: about 12.7 s plus the breathing line.
    const float breathing = story->breathingVoiceline->Length();
    int endingFrames = 0;
    bool logoShown = false;
    while (world.Scenes().ActiveScene().Name() == "EscapeRoom" && endingFrames < 72 * 30) {
        // The logo is read before the step, while the loop condition has just confirmed that its
        // scene is still active. After the step that loads the menu, the object would be gone.
        logoShown = logoShown || logo->ActiveSelf();
        test.Step();
        ++endingFrames;
    }
    EXPECT_TRUE(logoShown);
    EXPECT_EQ(world.Scenes().ActiveScene().Name(), "MainMenu");
    // Counting starts two frames after the lock opened and the movement snaps early, so the result
    // lies a little under the sum. The tolerance of 0.25 s covers both.
    EXPECT_NEAR(static_cast<float>(endingFrames) * Frame, 12.71f + breathing, 0.25f);
    EXPECT_EQ(test.log().Count(LogLevel::Warning), 0);
    EXPECT_EQ(test.log().Count(LogLevel::Error), 0);
}

TEST(DoorUnlockStorySequence, EditedTuningValuesAreRaisedToTheirMinimumsAndRecolourTheOverlay) {
    StoryFixture f;
    DoorUnlockStorySequence& story = f.AddStory();
    story.endingFadeDuration = 0;
    story.endingOverlayDistance = 0.001f;
    story.endingOverlayPadding = -1;
    story.endingFadeColor = Color(1, 0, 0, 0.3f);
    story.dragDistance = 0; // fields without a rule here are left to the editor's limits
    // Called directly, since changing the fields from code does not run the check by itself.
    story.OnValidate();
    EXPECT_FLOAT_EQ(story.endingFadeDuration, 0.01f);
    EXPECT_FLOAT_EQ(story.endingOverlayDistance, 0.02f);
    EXPECT_FLOAT_EQ(story.endingOverlayPadding, 0.0f);
    EXPECT_EQ(story.dragDistance, 0.0f);
    // The new colour reaches the existing material at once, but its alpha stays 0 because no fade
    // is running. The 0.3 from the field is not used.
    EXPECT_EQ(story.EndingOverlayMaterial()->GetColor(), Color(1, 0, 0, 0));
}

TEST(DoorUnlockStorySequence, WithoutAUsableShaderEachEnsureReportsAndTheQuadStillSwitchesOn) {
    // Declared first, so it is destroyed last, after the fixture and its world. Shaders are
    // unregistered through static calls, so the change is not limited to one world.
    ShaderLibraryScope restore;
    for (std::string_view name :
         {shaders::Sprite, shaders::UnlitTransparent, shaders::PipelineUnlit, shaders::UnlitColor})
        Shader::Unregister(name);
    // Created only after the shaders are gone, because the overlay material is already built when
    // the ending is added.
    StoryFixture f;
    DoorUnlockStorySequence& story = f.AddStory([](DoorUnlockStorySequence& s) {
        s.voicelineDelayAfterUnlock = 0;
        s.breathingVoiceline = nullptr;
        s.delayAfterDragBeforeFade = 0;
    });
    const std::string text =
        "DoorUnlockStorySequence on 'Ending' could not find a usable transparent shader for the "
        "ending fade overlay.";
    // Creation and the enable's reset.
    EXPECT_EQ(f.w.log().Count(LogLevel::Error, text), 2);
    EXPECT_EQ(story.EndingOverlayMaterial(), nullptr);
    // A missing shader costs only the material. The quad and its renderer still exist, which is
    // why the fade can enable the renderer and the sequence can go on to the logo.
    ASSERT_NE(story.EndingOverlayRenderer(), nullptr);
    f.Unlock();
    for (int i = 0; i < 72 * 3 && !f.logo.ActiveSelf(); ++i)
        f.Step();
    EXPECT_EQ(f.w.log().Count(LogLevel::Error, text), 3); // and the fade
    EXPECT_TRUE(story.EndingOverlayRenderer()->Enabled());
    EXPECT_TRUE(f.logo.ActiveSelf());
}

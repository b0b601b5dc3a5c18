/*
 * Checks the toolkit actions that drive trails, particles, animators and controller vibration.
 * Each test puts the action on an object beside the component it works on, or names a template for
 * it, calls the action directly as a bound hook would, and reads the result from the driven
 * component or system. Fields that count at activation are set inside the MakeObject callback,
 * while the object is still inactive. Frames are stepped only where the effect needs time to show.
 */
#include "toolkit/actions/CreateTrail.h"
#include "toolkit/actions/PlayAnimation.h"
#include "toolkit/actions/SetParticleRate.h"
#include "toolkit/actions/ToggleParticle.h"
#include "toolkit/actions/VibrateController.h"

#include "ActionRig.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/SceneFile.h"
#include "engine/input/InputSystem.h"
#include "engine/render/TrailRenderer.h"
#include "toolkit/readouts/Notes.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bl;
using bl::testing::MakeObject;
using bl::testing::TestWorld;

namespace {
// The fallback is a relative path, so without BLACKLIGHT_ASSETS the tests that load assets depend
// on the working directory.
std::string Assets() {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    return assets ? assets : "assets";
}
} // namespace

TEST(CreateTrail, StartsOneTrailThatFollowsAndLeavesItWhereItWasDrawn) {
    TestWorld w;
    // Comes before StartTrail, which makes its trail from the scene template named "Trail".
    InstallSceneFiles(w.world(), Assets());
    CreateTrail* action = nullptr;
    GameObject& pen = MakeObject(w, "Pen", [&](GameObject& o) {
        action = &o.AddComponent<CreateTrail>();
        action->trailTemplate = "Trail";
    });
    pen.GetTransform().SetPositionAndRotation({1, 1, 0}, math::Euler(0, 90, 0));
    // Width and colour are set before any trail exists, so the action has to keep them and apply
    // them to the trail it starts next.
    action->SetWidth(0.2f);
    action->SetColor(Color(1, 0, 0, 1));
    action->StartTrail();
    GameObject* trail = action->CurrentTrail();
    ASSERT_NE(trail, nullptr);
    action->StartTrail();
    EXPECT_EQ(action->CurrentTrail(), trail) << "a second start while drawing makes no second trail";
    EXPECT_EQ(pen.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(trail->GetTransform().Parent(), &pen.GetTransform());
    EXPECT_LT(glm::distance(trail->GetTransform().Position(), Vector3(1, 1, 0)), 1e-5f);
    const TrailRenderer* line = trail->GetComponent<TrailRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->widthMultiplier, 0.2f);
    EXPECT_EQ(line->startColor, Color(1, 0, 0, 1));
    EXPECT_EQ(line->endColor, Color(1, 0, 0, 1));

    // Moves the pen 0.1 a frame, from x = 1 to x = 1.4, where the trail must be as well.
    for (int i = 1; i <= 4; ++i) {
        pen.GetTransform().SetPosition({1 + 0.1f * i, 1, 0});
        w.Step();
    }
    EXPECT_LT(glm::distance(trail->GetTransform().Position(), Vector3(1.4f, 1, 0)), 1e-5f)
        << "follows while drawn";
    action->EndTrail();
    EXPECT_EQ(action->CurrentTrail(), nullptr);
    // EndTrail detaches the trail instead of destroying it, so the pointer stays usable and the
    // pen's jump to x = 5 leaves the trail at 1.4.
    EXPECT_EQ(trail->GetTransform().Parent(), nullptr);
    pen.GetTransform().SetPosition({5, 1, 0});
    w.Step();
    EXPECT_LT(glm::distance(trail->GetTransform().Position(), Vector3(1.4f, 1, 0)), 1e-5f)
        << "stays where drawn";
    action->EndTrail(); // nothing being drawn: nothing happens

    action->StartTrail();
    ASSERT_NE(action->CurrentTrail(), nullptr);
    EXPECT_NE(action->CurrentTrail(), trail) << "a new trail after the end";
}

TEST(SetParticleRate, SetsTheEmissionRate) {
    TestWorld w;
    ParticleSystem* system = nullptr;
    SetParticleRate* action = nullptr;
    MakeObject(w, "Sparks", [&](GameObject& o) {
        system = &o.AddComponent<ParticleSystem>();
        action = &o.AddComponent<SetParticleRate>();
    });
    action->SetRate(36.0f);
    EXPECT_FLOAT_EQ(system->emissionRate, 36.0f);
    // Starts the count from zero, so that only particles emitted at the new rate are counted.
    system->Clear();
    w.StepSeconds(1.0);
    // At 72 frames a second a rate of 36 gives half a particle a frame; the tolerance of 1 allows
    // for where the last frame falls.
    EXPECT_NEAR(system->ParticleCount(), 36, 1);
}

TEST(ToggleParticle, OnlyTheOwnerThatStartedItStopsIt) {
    TestWorld w;
    ParticleSystem* system = nullptr;
    ToggleParticle* action = nullptr;
    MakeObject(w, "Sparks", [&](GameObject& o) {
        system = &o.AddComponent<ParticleSystem>();
        // Cleared before activation, or the system would already be playing before the action is
        // used.
        system->playOnAwake = false;
        action = &o.AddComponent<ToggleParticle>();
    });
    Component& first = w.Create("Tilt A").AddComponent<Notes>();
    Component& second = w.Create("Tilt B").AddComponent<Notes>();
    action->Play();
    EXPECT_TRUE(system->IsPlaying());
    action->Stop();
    EXPECT_FALSE(system->IsPlaying());

    action->PlayWithExclusivity(&first);
    EXPECT_TRUE(system->IsPlaying());
    // A plain Stop halts the particles but does not end the first owner's hold, which is why the
    // second owner's play is refused next.
    action->Stop();
    action->PlayWithExclusivity(&second);
    EXPECT_FALSE(system->IsPlaying()) << "held by the first owner";
    // Plain Play works in spite of the hold. The stop that follows is ignored because it comes
    // from the second owner; the first owner's stop ends both the playing and the hold.
    action->Play();
    action->StopWithExclusivity(&second);
    EXPECT_TRUE(system->IsPlaying());
    action->StopWithExclusivity(&first);
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_EQ(action->CurrentOwner(), nullptr);
}

TEST(PlayAnimation, SetsBoolsAndTriggersByName) {
    TestWorld w;
    std::string error;
    // Set before parsing, since the controller names its clips by paths relative to this folder.
    w.world().Assets().SetFolder(Assets());
    auto controller = AnimatorController::Parse(w.world().Assets(), R"({ "parameters": [
        { "name": "Open", "type": "bool" }, { "name": "Knock", "type": "trigger" } ],
        "entry": "Closed",
        "states": [
          { "name": "Closed", "clip": "animation/door-closed.clip.json",
            "transitions": [ { "to": "Knocked", "conditions": [ { "parameter": "Knock" } ] } ] },
          { "name": "Knocked", "clip": "animation/door-closed.clip.json" } ] })",
                                                "knock.controller.json", error);
    ASSERT_TRUE(controller) << error;
    Animator* animator = nullptr;
    PlayAnimation* action = nullptr;
    MakeObject(w, "Door", [&](GameObject& o) {
        animator = &o.AddComponent<Animator>();
        animator->runtimeAnimatorController = controller;
        action = &o.AddComponent<PlayAnimation>();
    });
    action->SetBoolTrue("Open");
    EXPECT_TRUE(animator->GetBool("Open"));
    action->SetBoolFalse("Open");
    EXPECT_FALSE(animator->GetBool("Open"));
    // The first step brings the animator into its entry state, so that the trigger is then tested
    // against the transition out of Closed.
    w.Step();
    ASSERT_TRUE(animator->IsInState("Closed"));
    action->SetTrigger("Knock");
    w.Step();
    // One step may leave the animator still blending, so Knocked counts either as the current
    // state or as the one being entered.
    EXPECT_TRUE(animator->IsInState("Knocked") || animator->NextStateName() == "Knocked")
        << "the trigger took the transition";
}

TEST(VibrateController, PulsesItsHandAtTheGivenOrConfiguredAmplitude) {
    TestWorld w;
    VibrateController* action = nullptr;
    MakeObject(w, "Left Hand", [&](GameObject& o) {
        // The hand comes from the XRController on the same object; the object's name plays no part
        // in the checks.
        o.AddComponent<XRController>().handedness = Handedness::Left;
        action = &o.AddComponent<VibrateController>();
        action->weakVibrate = 0.2f;
    });
    struct Case {
        const char* name;
        std::function<void()> call;
        float amplitude, duration;
    };
    // The weak and strong calls take only a duration: weak uses the 0.2 set above, strong the
    // component's default of 0.75. Amplitudes and durations differ in each case, so an impulse
    // left from the case before cannot pass.
    const Case cases[] = {
        {"any", [&] { action->Vibrate(0.5f, 0.1f); }, 0.5f, 0.1f},
        {"weak", [&] { action->VibrateWeak(0.3f); }, 0.2f, 0.3f},
        {"strong", [&] { action->VibrateStrong(0.05f); }, 0.75f, 0.05f},
    };
    InputSystem& input = w.world().System<InputSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        auto impulse = input.LastHapticImpulse(InputDevice::LeftHand);
        ASSERT_TRUE(impulse);
        EXPECT_FLOAT_EQ(impulse->amplitude, c.amplitude);
        EXPECT_FLOAT_EQ(impulse->duration, c.duration);
    }
    // No pulse may have reached the other hand in any of the cases.
    EXPECT_FALSE(input.LastHapticImpulse(InputDevice::RightHand));
}

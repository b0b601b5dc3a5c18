/*
 * Checks which clips a grab sound component starts as hands take and release an object, and when
 * its once-only clips may sound again. Most tests share GrabRig: its Hold changes one hand's grip
 * and runs a frame, and its Take then returns the clips started since it was last asked, so each
 * expectation covers only the steps just before it. Other tests call the component's play
 * operations directly, without any hand, and the last one builds its own object that has no
 * interactable.
 */
#include "game/XRGrabSoundEvents.h"

#include "engine/audio/AudioTestClips.h"
#include "engine/xr/XrTestRig.h"

#include <gtest/gtest.h>

#include <set>

using namespace bl;
using bl::testing::ToneClip;
using bl::testing::XrTestRig;

namespace {

/// A ball in reach of both hands, with grab sounds named after their event.
struct GrabRig {
    // The object is inactive while the component is added and given its clips, so the component
    // starts up at SetActive(true) with the clips in place. The hands rest 0.05 to either side of
    // the ball's centre at z = 0.5, and the Multiple mode lets both hold it at once.
    GrabRig() {
        ball = &rig.Ball("Ball", Vector3(0, 1, 0.5f));
        ball->selectMode = InteractableSelectMode::Multiple;
        GameObject& object = ball->GetGameObject();
        object.SetActive(false);
        sounds = &object.AddComponent<XRGrabSoundEvents>();
        sounds->selectEnteredSound = ToneClip(2.0f, 8000, 440, 0.5f, "grab");
        sounds->selectExitedSound = ToneClip(2.0f, 8000, 440, 0.5f, "release");
        sounds->firstSelectEnteredSound = ToneClip(2.0f, 8000, 440, 0.5f, "first grab");
        sounds->lastSelectExitedSound = ToneClip(2.0f, 8000, 440, 0.5f, "last release");
        object.SetActive(true);
        rig.SetHand(InputDevice::LeftHand, Vector3(0, 1, 0.45f));
        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.55f));
    }
    // The frame has to run after the grip changes, because the grab or release, and with it the
    // sound, is only worked out during a step.
    void Hold(InputDevice hand, bool held) {
        rig.Grip(hand, held ? 1.0f : 0.0f);
        rig.Step();
    }
    /// The clips started since the last call, in order.
    std::vector<std::string> Take() {
        // OneShots can list the same voice on several calls, so the ids kept in seen filter out
        // those already returned. Unlike names, pitches is not started afresh here and grows
        // across calls.
        std::vector<std::string> names;
        for (const AudioVoice& voice : sounds->audioSource->OneShots())
            if (seen.insert(voice.id).second) {
                names.push_back(voice.clip->Path());
                pitches.push_back(voice.pitch);
            }
        return names;
    }

    XrTestRig rig;
    XRGrabInteractable* ball = nullptr;
    XRGrabSoundEvents* sounds = nullptr;
    std::set<std::uint64_t> seen;
    std::vector<float> pitches;
};
using Names = std::vector<std::string>;

} // namespace

// First and last go by how many hands hold the object, not by which hand it is: left arrives
// first, right leaves last. The comparison is order-sensitive: the first-holder clip comes before
// the ordinary grab, the last-holder clip after the ordinary release.
TEST(XRGrabSoundEvents, FirstAndLastHoldersGetTheirOwnSoundsOnTopOfEveryGrabAndRelease) {
    GrabRig g;
    g.Hold(InputDevice::LeftHand, true);
    EXPECT_EQ(g.Take(), (Names{"first grab", "grab"}));
    g.Hold(InputDevice::RightHand, true);
    EXPECT_EQ(g.Take(), Names{"grab"}) << "a second hand on an already held object";
    g.Hold(InputDevice::LeftHand, false);
    EXPECT_EQ(g.Take(), Names{"release"}) << "the first of two hands letting go";
    g.Hold(InputDevice::RightHand, false);
    EXPECT_EQ(g.Take(), (Names{"release", "last release"}));
}

TEST(XRGrabSoundEvents, OnceOnlySoundsStayUsedUpAcrossEnablingUntilReset) {
    GrabRig g;
    g.sounds->firstSelectEnteredSound = nullptr; // the allowance is used up even without a clip
    g.Hold(InputDevice::LeftHand, true);
    g.Hold(InputDevice::LeftHand, false);
    EXPECT_EQ(g.Take(), (Names{"grab", "release", "last release"}));
    EXPECT_TRUE(g.sounds->HasPlayedFirstSelectEntered());
    g.sounds->firstSelectEnteredSound = ToneClip(2.0f, 8000, 440, 0.5f, "first grab");

    g.sounds->SetEnabled(false);
    g.Hold(InputDevice::LeftHand, true);
    g.Hold(InputDevice::LeftHand, false);
    EXPECT_EQ(g.Take(), Names{}) << "a disabled component plays nothing on grabs";
    g.sounds->SetEnabled(true);
    // Both allowances were spent by the very first grab and release, so only the ordinary pair is
    // heard, although a first grab clip is assigned by now.
    g.Hold(InputDevice::LeftHand, true);
    g.Hold(InputDevice::LeftHand, false);
    EXPECT_EQ(g.Take(), (Names{"grab", "release"})) << "enabling again does not re-arm";

    g.sounds->ResetOneShotState();
    g.Hold(InputDevice::LeftHand, true);
    g.Hold(InputDevice::LeftHand, false);
    EXPECT_EQ(g.Take(), (Names{"first grab", "grab", "release", "last release"}));

    // The grab after the reset spent the allowance again; with this flag off a spent allowance no
    // longer holds the clip back.
    g.sounds->firstSelectEnteredOnlyOnce = false;
    g.Hold(InputDevice::LeftHand, true);
    EXPECT_EQ(g.Take(), (Names{"first grab", "grab"}));
}

TEST(XRGrabSoundEvents, HookOperationsPlayAndTheResetsReArmOneSoundEach) {
    GrabRig g;
    g.sounds->PlaySelectEnteredSound();
    g.sounds->PlaySelectExitedSound();
    g.sounds->PlayFirstSelectEnteredSound();
    g.sounds->PlayLastSelectExitedSound();
    // These repeats add nothing to the four names expected below, since direct calls spend the
    // same once-only allowances as real grabs.
    g.sounds->PlayFirstSelectEnteredSound();
    g.sounds->PlayLastSelectExitedSound();
    EXPECT_EQ(g.Take(), (Names{"grab", "release", "first grab", "last release"}));
    g.sounds->ResetFirstSelectEnteredState();
    g.sounds->PlayFirstSelectEnteredSound();
    // Stays silent: only the first grab sound was re-armed.
    g.sounds->PlayLastSelectExitedSound();
    EXPECT_EQ(g.Take(), Names{"first grab"});
    g.sounds->ResetLastSelectExitedState();
    g.sounds->PlayLastSelectExitedSound();
    EXPECT_EQ(g.Take(), Names{"last release"});
}

TEST(XRGrabSoundEvents, PitchVariesAroundTheSourcesPitchAndReturnsToItAtOnce) {
    GrabRig g;
    g.sounds->randomPitchVariance = 0.2f;
    // Both start outside the 0.8 to 1.2 range, so the first recorded pitch replaces them. If no
    // pitch were recorded, lowest would stay at 2.0 and fail the check against 0.95.
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        g.sounds->PlaySelectEnteredSound();
        EXPECT_FLOAT_EQ(g.sounds->audioSource->pitch, 1.0f);
    }
    g.Take();
    for (float pitch : g.pitches) {
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
    }
    EXPECT_GE(lowest, 0.8f);
    EXPECT_LE(highest, 1.2f);
    EXPECT_LT(lowest, 0.95f) << "the variation goes both ways";
    EXPECT_GT(highest, 1.05f);
}

TEST(XRGrabSoundEvents, AddsAConfiguredSourceAndWorksWithoutAnInteractable) {
    const struct {
        bool spatial;
        float blend;
    } cases[] = {{true, 1.0f}, {false, 0.0f}};
    for (const auto& c : cases) {
        XrTestRig rig;
        GameObject& crate = rig.test.Create("Crate");
        // The blend is expected to follow spatialAudio, so that field is set before activation,
        // when the source gets configured. The test adds no AudioSource itself; the one found
        // afterwards comes from the component.
        crate.SetActive(false);
        auto& sounds = crate.AddComponent<XRGrabSoundEvents>();
        sounds.spatialAudio = c.spatial;
        sounds.selectEnteredSound = ToneClip(1.0f, 8000);
        crate.SetActive(true);
        AudioSource* source = crate.GetComponent<AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(sounds.audioSource.Get(), source);
        EXPECT_EQ(sounds.grabInteractable.Get(), nullptr);
        EXPECT_FALSE(source->playOnAwake);
        EXPECT_FALSE(source->loop);
        EXPECT_FLOAT_EQ(source->spatialBlend, c.blend);
        EXPECT_FLOAT_EQ(source->dopplerLevel, 0.0f);
        EXPECT_FLOAT_EQ(source->minDistance, 0.1f);
        EXPECT_FLOAT_EQ(source->maxDistance, 10.0f);
        EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Logarithmic);
        sounds.PlaySelectEnteredSound();
        EXPECT_EQ(source->OneShots().size(), 1u) << "the hook operations play without an interactable";
    }
}

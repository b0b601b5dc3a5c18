/*
 * Follows a lasting sound on one audio source through start, pause, toggling, clip changes and
 * ownership. Plain calls such as Play and Pause act at once and ignore who owns the sound. The
 * exclusive calls first compare the component passed in with the current owner, and a matching
 * stop frees the sound for the next taker.
 */
#include "toolkit/actions/PlayContinuousSound.h"

#include "SoundActionRig.h"
#include "engine/audio/AudioListener.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::SilentClip;
using bl::testing::SoundActionRig;
using bl::testing::TestWorld;

namespace {
using Rig = SoundActionRig<PlayContinuousSound>;

/// Two components that can own the sound (any component will do).
struct Owners {
    // References to components that live in the world, so an Owners must not be used after its
    // TestWorld is gone.
    Component& first;
    Component& second;
    explicit Owners(TestWorld& w)
        : first(w.Create("Tilt A").AddComponent<AudioListener>()),
          second(w.Create("Tilt B").AddComponent<AudioListener>()) {}
};
} // namespace

TEST(PlayContinuousSound, SetsTheVolumeOnCreationAndPlaysAtStartWhenAsked) {
    for (bool playOnStart : {false, true}) {
        SCOPED_TRACE(playOnStart);
        TestWorld w;
        Rig rig(w, [&](PlayContinuousSound& a) {
            a.sound = SilentClip("hum");
            a.volume = 0.4f;
            a.playOnStart = playOnStart;
        });
        // Read before the first step: the volume is applied on creation, while playing waits for
        // start.
        EXPECT_FLOAT_EQ(rig.source.volume, 0.4f);
        EXPECT_EQ(rig.Playing(), "") << "nothing before start";
        w.Step();
        EXPECT_EQ(rig.Playing(), playOnStart ? "hum" : "");
    }
}

TEST(PlayContinuousSound, PauseEmptiesTheClipSoPlayStartsFromTheTop) {
    TestWorld w;
    Rig rig(w, [](PlayContinuousSound& a) { a.sound = SilentClip("hum", 5); });
    w.Step();
    rig.action.Play();
    // Moves the playback position well past zero, so a resume could be told apart from a fresh
    // start.
    w.StepSeconds(1);
    ASSERT_GT(rig.source.Time(), 0.9f);
    // With the clip removed the source has no position to resume from. The action keeps its own
    // sound and hands it back at the next Play.
    rig.action.Pause();
    EXPECT_EQ(rig.source.clip, nullptr);
    EXPECT_FALSE(rig.action.IsPlaying());
    rig.action.Play();
    EXPECT_EQ(rig.Playing(), "hum");
    EXPECT_EQ(rig.source.Time(), 0.0f);

    rig.action.TogglePlay();
    EXPECT_FALSE(rig.action.IsPlaying());
    rig.action.TogglePlay();
    EXPECT_TRUE(rig.action.IsPlaying());
    rig.action.SetPlay(false);
    EXPECT_FALSE(rig.action.IsPlaying());
    // The clip is replaced while stopped, so the SetPlay(true) further down is what makes "rain"
    // heard.
    rig.action.SetClip(SilentClip("rain"));
    EXPECT_FALSE(rig.action.IsPlaying()) << "a new clip waits for the next Play";
    rig.action.SetPlay(true);
    EXPECT_EQ(rig.Playing(), "rain");
}

TEST(PlayContinuousSound, OnlyTheOwnerThatTookTheSoundStopsIt) {
    TestWorld w;
    Rig rig(w, [](PlayContinuousSound& a) { a.sound = SilentClip("hum"); });
    Owners owners(w);
    w.Step();
    rig.action.PlayWithExclusivity(&owners.first);
    EXPECT_EQ(rig.action.CurrentOwner(), &owners.first);
    EXPECT_TRUE(rig.action.IsPlaying());

    // Stops the sound but leaves the first owner in place, so the refusal on the next line comes
    // from ownership and not from a sound still playing.
    rig.action.Pause();
    rig.action.PlayWithExclusivity(&owners.second); // held: nothing, not even a play
    EXPECT_FALSE(rig.action.IsPlaying());
    EXPECT_EQ(rig.action.CurrentOwner(), &owners.first) << "plain operations leave the owner alone";

    rig.action.Play();
    // Neither another component nor a null owner matches the holder, so the sound goes on after
    // both calls.
    rig.action.StopWithExclusivity(&owners.second);
    EXPECT_TRUE(rig.action.IsPlaying());
    rig.action.StopWithExclusivity(nullptr);
    EXPECT_TRUE(rig.action.IsPlaying());
    rig.action.StopWithExclusivity(&owners.first);
    EXPECT_FALSE(rig.action.IsPlaying());
    EXPECT_EQ(rig.action.CurrentOwner(), nullptr);

    // Refused earlier, the second owner now succeeds because the matching stop cleared the holder.
    rig.action.PlayWithExclusivity(&owners.second);
    EXPECT_EQ(rig.action.CurrentOwner(), &owners.second);
    EXPECT_TRUE(rig.action.IsPlaying());
}

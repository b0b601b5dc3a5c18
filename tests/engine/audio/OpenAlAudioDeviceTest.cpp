#include "engine/audio/OpenAlAudioDevice.h"

#include "AudioTestClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlMixer.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bl {
namespace {

using testing::TestWorld;
using testing::ToneClip;

// OpenAL Soft reads its driver list once, at its first device: before any test, so that these
// tests run against the null driver (which mixes in real time to nothing) on every machine and
// never sound on a developer's speakers.
const bool nullDriver = [] { return ::setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

TEST(OpenAlAudioDevice, MirrorsPlayStateOnTheOutputDevice) {
    ASSERT_TRUE(nullDriver);
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    ASSERT_TRUE(audio.UseOutputDevice()) << "the null driver always opens";
    ASSERT_STREQ(audio.Device().Name(), "openal");
    const OpenAlMixer& mixer = static_cast<const OpenAlAudioDevice&>(audio.Device()).Mixer();

    test.Create("Head").AddComponent<AudioListener>();
    auto& source = test.Create("Speaker", Vector3(1, 0, 1)).AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 1.0f;
    source.clip = ToneClip(2.0f);
    source.loop = true;
    source.Play();
    source.PlayOneShot(ToneClip(0.2f));
    test.Step();
    EXPECT_EQ(mixer.PlayingVoices(), 2);
    source.Pause();
    test.Step();
    EXPECT_EQ(mixer.PlayingVoices(), 0);
    source.UnPause();
    test.Step();
    EXPECT_EQ(mixer.PlayingVoices(), 2);
    test.Step(15); // the 0.2 s one-shot has ended in the world
    EXPECT_EQ(mixer.PlayingVoices(), 1);
    source.Stop();
    test.Step();
    EXPECT_EQ(mixer.PlayingVoices(), 0);
}

TEST(OpenAlAudioDevice, MissingOutputWarnsOnceAndRunsWithoutSound) {
    ASSERT_TRUE(nullDriver);
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    EXPECT_FALSE(audio.UseOutputDevice("no such output device"));
    EXPECT_FALSE(audio.UseOutputDevice("no such output device"));
    EXPECT_STREQ(audio.Device().Name(), "none");
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "running without sound"), 1);

    auto& source = test.Create("Speaker").AddComponent<AudioSource>();
    source.clip = ToneClip(0.5f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    test.Step(36);
    EXPECT_FALSE(source.IsPlaying()) << "play state still runs on game time";
}

} // namespace
} // namespace bl

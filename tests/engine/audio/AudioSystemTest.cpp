/*
 * Checks which sources and listeners AudioSystem counts as live, which reverb preset a source
 * gets, what a device sees when a frame is rendered, and how a voice goes on after its source has
 * gone. The tests switch components on and off in a TestWorld and read the system's state back
 * directly, without mixing any sound. Time passes through TestWorld::Step, whose frames last 1/72
 * s here, so 36 frames stand for half a second.
 */
#include "engine/audio/AudioSystem.h"

#include "AudioTestClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bl {
namespace {

using testing::TestWorld;
using testing::ToneClip;

/// Records what the world hands its device each frame.
class RecordingDevice final : public AudioDevice {
public:
    struct Frame {
        float deltaTime;
        std::size_t sources;
        double firstVoiceTime;
    };
    // Owned by the test, so the records can be read while the system holds the device. The vector
    // has to outlive the last Render call.
    std::vector<Frame>* frames;
    explicit RecordingDevice(std::vector<Frame>& out) : frames(&out) {}
    const char* Name() const override { return "recording"; }
    void Render(const AudioSystem& world, float deltaTime) override {
        // Stays -1 when no source is live or the first has no main voice, so a missing voice can't
        // pass for one at its start.
        double time = -1;
        if (!world.Sources().empty())
            if (const AudioVoice* voice = world.Sources().front()->MainVoice())
                time = voice->time;
        frames->push_back({deltaTime, world.Sources().size(), time});
    }
};

TEST(AudioSystem, SourcesStayInTheOrderTheyBecameLiveAcrossRemovals) {
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 6; ++i)
        sources.push_back(&test.Create("S" + std::to_string(i)).AddComponent<AudioSource>());
    // Turns the system's pointers into creation indices, so an expected order reads as plain
    // numbers; an unknown pointer would come out as 6.
    auto order = [&] {
        std::vector<int> out;
        for (const AudioSource* source : audio.Sources())
            out.push_back(
                static_cast<int>(std::find(sources.begin(), sources.end(), source) - sources.begin()));
        return out;
    };
    sources[1]->SetEnabled(false);
    sources[3]->SetEnabled(false);
    audio.Add(*sources[0]); // already live: no second entry
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 4, 5}));
    // Becoming live again puts a source at the end, not back in its old place: 0, 2, 4, 5 becomes
    // 0, 2, 4, 5, 1, and taking out 5 and 0 leaves 2, 4, 1.
    sources[1]->SetEnabled(true);
    // Removed after the list closed its gaps: each source still finds its own place.
    sources[5]->SetEnabled(false);
    sources[0]->SetEnabled(false);
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 1}));
    audio.Remove(*sources[3]); // not live: nothing
    sources[3]->SetEnabled(true);
    // The list is 2, 4, 1, 3 here. Filling the gap with the last entry would give 2, 3, 1, so a
    // removal has to keep the order of the rest.
    sources[4]->SetEnabled(false);
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));
}

TEST(AudioSystem, KeepsTheLiveSourcesListenersAndFilters) {
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    EXPECT_STREQ(audio.Device().Name(), "none");
    GameObject& a = test.Create("A");
    GameObject& b = test.Create("B");
    auto& sourceA = a.AddComponent<AudioSource>();
    auto& sourceB = b.AddComponent<AudioSource>();
    ASSERT_EQ(audio.Sources().size(), 2u);
    EXPECT_EQ(audio.Sources()[0], &sourceA);
    sourceA.SetEnabled(false);
    ASSERT_EQ(audio.Sources().size(), 1u);
    EXPECT_EQ(audio.Sources()[0], &sourceB);
    b.SetActive(false);
    EXPECT_TRUE(audio.Sources().empty());
    b.SetActive(true);
    test.world().Destroy(&b);
    test.Step();
    EXPECT_TRUE(audio.Sources().empty());

    EXPECT_EQ(audio.Listener(), nullptr);
    GameObject& head = test.Create("Head");
    GameObject& other = test.Create("OtherHead");
    auto& first = head.AddComponent<AudioListener>();
    auto& second = other.AddComponent<AudioListener>();
    EXPECT_EQ(audio.Listener(), &second) << "the listener that became live last is heard";
    second.SetEnabled(false);
    EXPECT_EQ(audio.Listener(), &first);
}

TEST(AudioSystem, ReverbComesFromALiveFilterOnTheSourcesObject) {
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    GameObject& room = test.Create("Room");
    GameObject& child = test.CreateChild(room, "Child");
    auto& roomSource = room.AddComponent<AudioSource>();
    auto& childSource = child.AddComponent<AudioSource>();
    EXPECT_EQ(audio.ReverbPresetOf(roomSource), AudioReverbPreset::Off);
    auto& filter = room.AddComponent<AudioReverbFilter>();
    EXPECT_EQ(filter.reverbPreset, AudioReverbPreset::Generic);
    filter.reverbPreset = AudioReverbPreset::Cave;
    // A change to the filter's field counts at once, with no step in between.
    EXPECT_EQ(audio.ReverbPresetOf(roomSource), AudioReverbPreset::Cave);
    EXPECT_EQ(audio.ReverbPresetOf(childSource), AudioReverbPreset::Off)
        << "a parent's filter is not the child's";
    filter.SetEnabled(false);
    EXPECT_EQ(audio.ReverbPresetOf(roomSource), AudioReverbPreset::Off);
}

TEST(AudioSystem, DeviceRendersEachFrameBeforeStateAdvances) {
    TestWorld test;
    std::vector<RecordingDevice::Frame> frames;
    AudioSystem& audio = test.world().System<AudioSystem>();
    audio.SetDevice(std::make_unique<RecordingDevice>(frames));
    auto& source = test.Create("Speaker").AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.clip = ToneClip(1.0f);
    source.Play();
    test.Step(3);
    ASSERT_EQ(frames.size(), 3u);
    // Frame 0 must see time 0, frame 1 one frame time and frame 2 two. If voices advanced before
    // the device rendered, the first slice of the sound would be skipped.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_FLOAT_EQ(frames[i].deltaTime, test.frameTime);
        EXPECT_NEAR(frames[i].firstVoiceTime, static_cast<double>(i) * test.frameTime, 1e-6)
            << "a sound started during a frame is rendered from its start in that frame";
    }
    // A null device brings back the one named "none". The recorder is replaced while its vector
    // still exists; the vector is declared after the world and so is destroyed before it.
    audio.SetDevice(nullptr);
    EXPECT_STREQ(audio.Device().Name(), "none");
}

TEST(AudioSystem, AStopFadeLetsTheVoiceFadeOutAfterTheSourceHasGone) {
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    GameObject& speaker = test.Create("Music", Vector3(1, 2, 3));
    auto& source = speaker.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.clip = ToneClip(4.0f);
    source.loop = true;
    source.volume = 0.5f;
    source.stopFadeTime = 0.5f;
    source.Play();
    source.PlayOneShot(ToneClip(0.1f), 2.0f);
    test.Step(36);
    // Copied by value, because the source can't be asked any more once its object is destroyed.
    const std::uint64_t id = source.MainVoice()->id;
    const double time = source.MainVoice()->time;
    EXPECT_TRUE(audio.FadingVoices().empty()) << "nothing fades while the source plays";

    // The object goes at the end of the frame, as a scene load takes the menu's music: the voice
    // goes on from where it was, with the same id (a device keeps its copy), at the volume it
    // had, getting quieter.
    test.world().Destroy(&speaker);
    test.Step();
    ASSERT_EQ(audio.FadingVoices().size(), 1u) << "the one-shot had played through: it ends";
    const FadingVoice& fading = audio.FadingVoices().front();
    EXPECT_EQ(fading.voice.id, id);
    EXPECT_NEAR(fading.voice.time, time + 1.0 / 72.0, 1e-6);
    EXPECT_FLOAT_EQ(fading.volume, 0.5f);
    EXPECT_TRUE(fading.loop);
    EXPECT_EQ(fading.position, Vector3(1, 2, 3));
    // The voice has moved on by the frame in which the object went, but the gain has not started
    // to fall. Gain is kept apart from volume, which still holds the source's own 0.5.
    EXPECT_FLOAT_EQ(fading.Gain(), 1.0f);
    // 18 frames are 0.25 s, half of the 0.5 s fade, hence a gain of 0.5; the next 18 use up the
    // rest.
    test.Step(18);
    ASSERT_EQ(audio.FadingVoices().size(), 1u);
    EXPECT_NEAR(audio.FadingVoices().front().Gain(), 0.5f, 1e-4);
    test.Step(18);
    EXPECT_TRUE(audio.FadingVoices().empty()) << "silent after 0.5 s, and gone";

    // Without a fade, or paused, a stop ends the sound at once.
    for (const bool paused : {false, true}) {
        // The first pass plays with no fade time. The second sets a 1 s fade but pauses first, so
        // it shows that being paused overrides the fade.
        auto& other = test.Create("Other").AddComponent<AudioSource>();
        other.playOnAwake = false;
        other.clip = ToneClip(4.0f);
        other.stopFadeTime = paused ? 1.0f : 0.0f;
        other.Play();
        test.Step();
        if (paused)
            other.Pause();
        other.Stop();
        EXPECT_TRUE(audio.FadingVoices().empty()) << (paused ? "paused" : "no fade");
    }
}

} // namespace
} // namespace bl

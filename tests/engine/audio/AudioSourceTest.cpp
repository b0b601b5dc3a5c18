/*
 * Checks playback of an AudioSource by stepping a world frame by frame and reading back its
 * position, state, voices and trace events. Calls such as Play and Pause take effect at once,
 * while positions advance and clips end during Step. A frame is 1/72 s of game time, so expected
 * frame counts follow from clip length and pitch. The main clip and the one-shots are tracked
 * apart: IsPlaying and Time tell of the main clip alone, yet Pause and Stop act on both.
 */
#include "engine/audio/AudioSource.h"

#include "AudioTestClips.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Trace.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

using testing::TestWorld;
using testing::ToneClip;

/// A world with one source on "Speaker", not playing by itself.
struct SourceFixture {
    TestWorld test;
    AudioSource* source = nullptr;
    explicit SourceFixture(std::shared_ptr<const AudioClip> clip = ToneClip(1.0f)) {
        GameObject& speaker = test.Create("Speaker");
        // Added without a clip, the source has nothing to start on awake; playOnAwake is then off
        // before the clip goes in.
        source = &speaker.AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = std::move(clip);
    }
    /// Frames stepped until the main clip stops (at most `limit`).
    int FramesUntilEnd(int limit = 10000) {
        // The limit keeps a looping clip from stepping forever; the count returned is then the
        // limit itself. A paused source gives 0, because IsPlaying() is false for it.
        int frames = 0;
        while (source->IsPlaying() && frames < limit) {
            test.Step();
            ++frames;
        }
        return frames;
    }
};

/// Trace events of kind "audio" in one world, recorded since the fixture opened its trace.
struct AudioTraceProbe {
    Trace& trace;
    // Opening the trace starts the record and the destructor closes it, so a probe must be
    // declared after the fixture whose world it refers to, to be destroyed first.
    explicit AudioTraceProbe(World& world) : trace(world.GetTrace()) { trace.OpenMemory(); }
    ~AudioTraceProbe() { trace.Close(); }
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> audio;
        for (const auto& event : trace.Events())
            if (event["event"] == "audio")
                audio.push_back(event);
        return audio;
    }
};

TEST(AudioSource, PlaysThroughAtItsPitchThenStops) {
    // A 1 s clip at 1/72 s frames: played through in 72 frames at pitch 1.
    struct Case {
        float pitch;
        int frames;
    };
    // The frame count is 72 / pitch, for example 72 / 1.5 = 48; each pitch here gives a whole
    // number.
    for (Case c : {Case{1.0f, 72}, Case{2.0f, 36}, Case{0.5f, 144}, Case{1.5f, 48}}) {
        SCOPED_TRACE(c.pitch);
        SourceFixture f;
        f.source->pitch = c.pitch;
        f.source->Play();
        EXPECT_TRUE(f.source->IsPlaying());
        EXPECT_EQ(f.FramesUntilEnd(), c.frames);
        EXPECT_FALSE(f.source->IsPlaying());
        EXPECT_EQ(f.source->Time(), 0.0f);
        EXPECT_EQ(f.source->MainVoice(), nullptr);
    }
}

TEST(AudioSource, TimeFollowsGameTimeTimesPitch) {
    SourceFixture f(ToneClip(10.0f, 8000));
    f.source->pitch = 1.5f;
    f.source->Play();
    f.test.Step(36); // half a second of game time
    EXPECT_NEAR(f.source->Time(), 0.75f, 1e-4f);
    // Frames still go by at scale 0, but they carry no game time.
    f.test.world().GetClock().timeScale = 0.0f;
    f.test.Step(10);
    EXPECT_NEAR(f.source->Time(), 0.75f, 1e-4f) << "a frozen game clock holds the sound";
}

TEST(AudioSource, PauseHoldsThePositionAndUnPauseGoesOn) {
    SourceFixture f;
    f.source->Play();
    f.test.Step(18);
    const float held = f.source->Time();
    EXPECT_NEAR(held, 0.25f, 1e-4f);
    f.source->Pause();
    EXPECT_FALSE(f.source->IsPlaying());
    EXPECT_TRUE(f.source->IsPaused());
    f.test.Step(200); // far longer than the clip: a paused clip never ends
    EXPECT_EQ(f.source->Time(), held);
    ASSERT_NE(f.source->MainVoice(), nullptr);
    f.source->UnPause();
    EXPECT_TRUE(f.source->IsPlaying());
    // 18 of the 72 frames were played before the pause, which leaves 54.
    EXPECT_EQ(f.FramesUntilEnd(), 54);
}

TEST(AudioSource, LoopingClipNeverEnds) {
    SourceFixture f;
    f.source->loop = true;
    // At this pitch a pass takes 72 / 1.3 = 55.4 frames, so the clip wraps in the middle of a
    // frame and the overshoot has to carry over. If each wrap went back to 0 instead, a pass would
    // take 56 frames and the 720 frames would end 48 frames into a pass, at about 0.87 s.
    f.source->pitch = 1.3f;
    f.source->Play();
    for (int frame = 0; frame < 72 * 10; ++frame) {
        f.test.Step();
        ASSERT_TRUE(f.source->IsPlaying()) << "frame " << frame;
        ASSERT_LT(f.source->Time(), 1.0f);
    }
    // 10 s at pitch 1.3 is 13 clip lengths: back at the start (or a rounding step before it).
    const float position = f.source->Time();
    // Takes the distance to the nearer end, so 0.9999 counts as close to the start as 0.0001.
    EXPECT_LT(std::min(position, 1.0f - position), 1e-3f) << position;
}

TEST(AudioSource, PlayRestartsAndStopRewinds) {
    SourceFixture f;
    f.source->Play();
    const std::uint64_t first = f.source->MainVoice()->id;
    f.test.Step(30);
    f.source->Play();
    EXPECT_EQ(f.source->Time(), 0.0f);
    EXPECT_NE(f.source->MainVoice()->id, first) << "a restart is a new voice for the devices";
    f.test.Step(10);
    f.source->Stop();
    EXPECT_FALSE(f.source->IsPlaying());
    EXPECT_EQ(f.source->Time(), 0.0f);
    f.test.Step(5);
    EXPECT_EQ(f.source->Time(), 0.0f);
}

TEST(AudioSource, SetTimeMovesThePositionPlayingOrNot) {
    SourceFixture f;
    f.source->SetTime(0.5f);
    f.source->Play();
    EXPECT_EQ(f.source->Time(), 0.5f) << "a position set while stopped is where Play starts";
    EXPECT_EQ(f.FramesUntilEnd(), 36);
    f.source->Play();
    EXPECT_EQ(f.source->Time(), 0.0f) << "the next Play starts at the beginning again";
    const std::uint64_t before = f.source->MainVoice()->id;
    // A jump during playback also gives a new voice id. The voice stays at the very end of the
    // clip until the next step ends it.
    f.source->SetTime(7.0f);
    EXPECT_EQ(f.source->Time(), 1.0f) << "clamped to the clip's length";
    EXPECT_NE(f.source->MainVoice()->id, before);
    f.test.Step();
    EXPECT_FALSE(f.source->IsPlaying());
}

TEST(AudioSource, OneShotsOverlapAndLeaveTheClipAlone) {
    SourceFixture f;
    auto click = ToneClip(0.5f, 48000, 880.0f, 0.5f, "click");
    const auto mainClip = f.source->clip;
    f.source->PlayOneShot(click, 0.5f);
    f.test.Step(18); // 0.25 s
    f.source->PlayOneShot(click);
    EXPECT_EQ(f.source->clip, mainClip);
    EXPECT_FALSE(f.source->IsPlaying()) << "one-shots alone are not the main clip playing";
    ASSERT_EQ(f.source->OneShots().size(), 2u);
    EXPECT_NEAR(f.source->OneShots()[0].time, 0.25, 1e-4);
    EXPECT_EQ(f.source->OneShots()[0].volumeScale, 0.5f);
    EXPECT_EQ(f.source->OneShots()[1].time, 0.0);
    // Now at 0.5 s: the first one-shot ends and is removed, so the second, started at 0.25 s,
    // moves up to index 0.
    f.test.Step(18); // the first has played its 0.5 s
    ASSERT_EQ(f.source->OneShots().size(), 1u);
    EXPECT_NEAR(f.source->OneShots()[0].time, 0.25, 1e-4);
    f.test.Step(18);
    EXPECT_TRUE(f.source->OneShots().empty());
}

TEST(AudioSource, OneShotKeepsThePitchItStartedWith) {
    SourceFixture f;
    auto click = ToneClip(1.0f);
    f.source->pitch = 2.0f;
    f.source->PlayOneShot(click);
    f.source->pitch = 1.0f; // set back right after, as random-pitch players do
    f.source->PlayOneShot(click);
    // In 0.5 s the pitch-2 one-shot covers its full 1 s and the other one half of that. Had both
    // followed the source's present pitch, two would be left.
    f.test.Step(36);
    ASSERT_EQ(f.source->OneShots().size(), 1u) << "the pitch-2 one-shot ended after half a second";
    EXPECT_EQ(f.source->OneShots()[0].pitch, 1.0f);
}

TEST(AudioSource, PauseAndStopReachTheOneShots) {
    SourceFixture f;
    f.source->PlayOneShot(ToneClip(1.0f));
    f.test.Step(9);
    f.source->Pause();
    f.test.Step(100);
    ASSERT_EQ(f.source->OneShots().size(), 1u);
    EXPECT_NEAR(f.source->OneShots()[0].time, 0.125, 1e-4);
    f.source->UnPause();
    f.test.Step();
    EXPECT_GT(f.source->OneShots()[0].time, 0.125);
    f.source->Stop();
    EXPECT_TRUE(f.source->OneShots().empty());
}

TEST(AudioSource, PlayOnAwakeStartsWhenLiveAndDisablingStops) {
    TestWorld test;
    GameObject& holder = test.Create("Holder");
    // Inactive before the component is added, so awaking waits for SetActive(true), when the clip
    // is in place.
    holder.SetActive(false);
    auto& source = holder.AddComponent<AudioSource>();
    source.clip = ToneClip(1.0f);
    EXPECT_FALSE(source.IsPlaying());
    holder.SetActive(true);
    EXPECT_TRUE(source.IsPlaying());
    test.Step(10);
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    source.SetEnabled(true);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0f);

    auto& silent = test.Create("Silent").AddComponent<AudioSource>();
    EXPECT_FALSE(silent.IsPlaying()) << "no clip, nothing to play";
}

TEST(AudioSource, StartingOnAnInactiveSourceWarnsAndDoesNothing) {
    SourceFixture f;
    f.source->SetEnabled(false);
    f.source->Play();
    f.source->PlayOneShot(ToneClip(0.2f));
    EXPECT_FALSE(f.source->IsPlaying());
    EXPECT_TRUE(f.source->OneShots().empty());
    // One warning for Play and one for PlayOneShot; disabling an idle source logs nothing.
    ASSERT_EQ(f.test.log().Messages().size(), 2u);
    EXPECT_EQ(f.test.log().Messages()[0].level, LogLevel::Warning);
    EXPECT_NE(f.test.log().Messages()[0].text.find("AudioSource on 'Speaker'"), std::string::npos);
}

TEST(AudioSource, TracesEveryStartPauseStopAndEnd) {
    SourceFixture f(ToneClip(0.25f, 48000, 440.0f, 0.5f, "audio/hum.wav"));
    AudioTraceProbe probe(f.test.world());
    f.source->volume = 0.8f;
    f.source->pitch = 1.25f;
    f.source->Play();
    f.source->Pause();
    f.source->UnPause();
    // The traced volume is the source's times the scale: 0.8 * 0.5 = 0.4.
    f.source->PlayOneShot(ToneClip(0.1f, 48000, 440.0f, 0.5f, "audio/tick.wav"), 0.5f);
    // Long enough for both to end: the one-shot needs 0.1 / 1.25 = 0.08 s, under 6 frames, and the
    // main clip 0.25 / 1.25 = 0.2 s, under 15.
    f.test.Step(72);
    f.source->loop = true;
    // Play and Stop with no step between: the pair closes with a stop event and no end event.
    f.source->Play();
    f.source->Stop();

    const auto events = probe.Events();
    struct Expected {
        const char* action;
        const char* clip;
        double volume;
        bool loop;
        bool oneShot;
    };
    const Expected expected[] = {
        {"play", "audio/hum.wav", 0.8, false, false},    {"pause", "audio/hum.wav", 0.8, false, false},
        {"unpause", "audio/hum.wav", 0.8, false, false}, {"oneShot", "audio/tick.wav", 0.4, false, true},
        {"end", "audio/tick.wav", 0.4, false, true},     {"end", "audio/hum.wav", 0.8, false, false},
        {"play", "audio/hum.wav", 0.8, true, false},     {"stop", "audio/hum.wav", 0.8, true, false},
    };
    // Fatal, so that the loop and the check after it do not index past the recorded events.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]["action"], expected[i].action);
        EXPECT_EQ(events[i]["object"], "Speaker");
        EXPECT_EQ(events[i]["clip"], expected[i].clip);
        EXPECT_NEAR(events[i]["volume"].get<double>(), expected[i].volume, 1e-6);
        EXPECT_NEAR(events[i]["pitch"].get<double>(), 1.25, 1e-6);
        EXPECT_EQ(events[i]["loop"], expected[i].loop);
        EXPECT_EQ(events[i]["oneShot"], expected[i].oneShot);
    }
    // The one-shot of 0.1 s at pitch 1.25 ends before the main clip's 0.25 s.
    EXPECT_LT(events[4]["frame"].get<int>(), events[5]["frame"].get<int>());
}

} // namespace
} // namespace bl

/*
 * Checks by measurement what is heard: scenes run in a TestWorld, CaptureAudioDevice collects the
 * mix, and the tests compare levels over stretches of time. CaptureFixture sets up the world, the
 * in-memory device, a listener and a source; a test then changes the source, steps the world and
 * calls Rms on the part it cares about. Rms times count from the start of the mix, so they must
 * match the frames stepped so far, 18 frames being 0.25 s. Two tests go through UseCaptureDevice
 * and a WAV file instead.
 */
#include "engine/audio/CaptureAudioDevice.h"

#include "AudioTestClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlMixer.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;
using testing::ToneClip;

/// A world whose audio goes into an in-memory capture, with a listener at the origin looking
/// along +z and one source "Speaker" that does not play by itself.
struct CaptureFixture {
    TestWorld test;
    // Not owned: the audio system takes the device over, and this pointer is good for as long as
    // the system keeps it.
    CaptureAudioDevice* capture = nullptr;
    AudioListener* listener = nullptr;
    AudioSource* source = nullptr;

    // Throws on failure because a gtest ASSERT returns from its function and can't be used in a
    // constructor.
    CaptureFixture() {
        std::string error;
        auto device = CaptureAudioDevice::Open({.keepInMemory = true}, error);
        if (!device)
            throw std::runtime_error(error);
        // Taken before the move, which leaves the unique_ptr empty.
        capture = device.get();
        test.world().System<AudioSystem>().SetDevice(std::move(device));
        listener = &test.Create("Head").AddComponent<AudioListener>();
        source = &AddSource("Speaker", Vector3(0.0f));
    }
    // A blend of 1 places the sound in 3D and 0 plays it as 2D. The source stays silent until a
    // test calls Play or PlayOneShot, so sources that aren't started add nothing to the measured
    // mix.
    AudioSource& AddSource(const std::string& name, const Vector3& position, float blend = 1.0f) {
        auto& added = test.Create(name, position).AddComponent<AudioSource>();
        added.playOnAwake = false;
        added.spatialBlend = blend;
        added.clip = ToneClip(1.0f);
        return added;
    }

    struct Level {
        double left = 0;
        double right = 0;
        // Averages the power of the two channels, not their amplitudes: 0.5 on both sides gives
        // 0.5, while 0.5 on one side alone gives about 0.35.
        double both() const { return std::sqrt((left * left + right * right) / 2); }
    };
    /// RMS of each channel between two times of the mix, seconds from its start.
    Level Rms(double from, double to) const {
        // The mix is interleaved, left then right, so its size is twice its length in sample
        // frames. At 48000 Hz a start of 0.05 s is frame 2400, held at indices 4800 and 4801.
        const auto& mix = capture->Mix();
        const auto first = static_cast<std::size_t>(from * capture->Frequency());
        const auto last = std::min(static_cast<std::size_t>(to * capture->Frequency()), mix.size() / 2);
        double left = 0, right = 0;
        for (std::size_t i = first; i < last; ++i) {
            left += mix[2 * i] * mix[2 * i];
            right += mix[2 * i + 1] * mix[2 * i + 1];
        }
        // Keeps an empty range from dividing by zero. A range that starts past the end of the mix
        // therefore measures as 0, just like silence, so a test has to step far enough for the
        // times it checks.
        const double count = last > first ? static_cast<double>(last - first) : 1.0;
        return {std::sqrt(left / count), std::sqrt(right / count)};
    }
};

TEST(CaptureAudioDevice, PlacesSourcesRelativeToTheListener) {
    struct Case {
        const char* name;
        Vector3 sourcePosition;
        float listenerYaw; // degrees about y
        float blend;
        int louder; // -1 left, +1 right, 0 the same
    };
    const Case cases[] = {
        {"left of the ear", {-2, 0, 0}, 0, 1, -1},
        {"right of the ear", {2, 0, 0}, 0, 1, +1},
        // Turned to face +x, the listener has +z on its left.
        {"ahead of the world, left of a turned ear", {0, 0, 2}, 90, 1, -1},
        {"2D ignores the position", {-2, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFixture f;
        f.listener->GetTransform().SetRotation(math::Euler(Vector3(0, c.listenerYaw, 0)));
        f.source->GetTransform().SetPosition(c.sourcePosition);
        f.source->spatialBlend = c.blend;
        f.source->Play();
        // 36 frames make 0.5 s of mix, which is where the measured range ends; the 1 s tone is
        // still playing then.
        f.test.Step(36);
        const auto level = f.Rms(0.05, 0.5);
        ASSERT_GT(level.both(), 0.01) << "the tone is heard";
        if (c.louder == 0)
            EXPECT_NEAR(level.left / level.right, 1.0, 0.01);
        else if (c.louder < 0)
            EXPECT_GT(level.left, 4 * level.right);
        else
            EXPECT_GT(level.right, 4 * level.left);
    }
}

// With a minimum of 1 and a maximum of 10, the logarithmic gain is minimum / distance: 1/4 gives
// 0.25 at 4. Distances are held within the two limits, so 0.5 counts as 1 and 40 counts as 10,
// leaving 0.1. Linear falls evenly to zero at the maximum: 1 - (5.5 - 1) / (10 - 1) = 0.5.
TEST(CaptureAudioDevice, RollsOffBetweenMinimumAndMaximumDistance) {
    struct Case {
        AudioRolloffMode mode;
        float distance;
        double gain; // relative to the level at the minimum distance
    };
    // minDistance 1, maxDistance 10 throughout.
    const Case cases[] = {
        {AudioRolloffMode::Logarithmic, 0.5f, 1.0},  {AudioRolloffMode::Logarithmic, 4.0f, 0.25},
        {AudioRolloffMode::Logarithmic, 10.0f, 0.1}, {AudioRolloffMode::Logarithmic, 40.0f, 0.1},
        {AudioRolloffMode::Linear, 5.5f, 0.5},       {AudioRolloffMode::Linear, 40.0f, 0.0},
    };
    // Builds a whole new world for each measurement, so no voice or setting carries over. The
    // source lies straight ahead of the listener.
    auto levelAt = [](AudioRolloffMode mode, float distance) {
        CaptureFixture f;
        f.source->GetTransform().SetPosition(Vector3(0, 0, distance));
        f.source->rolloffMode = mode;
        f.source->minDistance = 1.0f;
        f.source->maxDistance = 10.0f;
        f.source->Play();
        f.test.Step(36);
        return f.Rms(0.05, 0.5).both();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Dividing by the level at the minimum distance cancels the loudness of the tone itself,
        // leaving the rolloff gain alone.
        const double atMinimum = levelAt(c.mode, 1.0f);
        ASSERT_GT(atMinimum, 0.01);
        // The fixed 0.02 gives the zero-gain case some room, where a purely relative tolerance
        // would be 0. For a gain of 0.25 the margin is 0.0325.
        EXPECT_NEAR(levelAt(c.mode, c.distance) / atMinimum, c.gain, 0.02 + c.gain * 0.05);
    }
}

TEST(CaptureAudioDevice, ReverbLeavesATailOnlyWhenOnAndEnabled) {
    struct Case {
        const char* name;
        AudioReverbPreset preset;
        bool filterEnabled;
        bool tail;
    };
    const Case cases[] = {
        {"cave", AudioReverbPreset::Cave, true, true},
        {"off", AudioReverbPreset::Off, true, false},
        {"cave, filter disabled", AudioReverbPreset::Cave, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFixture f;
        auto& filter = f.source->GetGameObject().AddComponent<AudioReverbFilter>();
        filter.reverbPreset = c.preset;
        filter.SetEnabled(c.filterEnabled);
        f.source->clip = ToneClip(0.2f);
        f.source->spatialBlend = 0.0f;
        f.source->Play();
        f.test.Step(72);
        const double dry = f.Rms(0.0, 0.2).both();
        // The tone ends at 0.2 s, so from 0.3 s on any sound left is reverb.
        const double after = f.Rms(0.3, 1.0).both();
        ASSERT_GT(dry, 0.05);
        if (c.tail)
            EXPECT_GT(after, dry * 0.01) << "the room still rings after the sound has ended";
        else
            EXPECT_LT(after, 1e-6) << "silence once the dry sound has ended";
    }
}

TEST(CaptureAudioDevice, OneShotVolumeScaleScalesTheLevel) {
    auto levelOf = [](float scale) {
        CaptureFixture f;
        f.source->spatialBlend = 0.0f;
        f.source->volume = 0.8f;
        f.source->PlayOneShot(ToneClip(0.5f), scale);
        f.test.Step(36);
        return f.Rms(0.05, 0.45).both();
    };
    // The source's volume of 0.8 is the same in all runs and drops out of the ratios, which leaves
    // the scale passed to PlayOneShot.
    const double full = levelOf(1.0f);
    ASSERT_GT(full, 0.05);
    EXPECT_NEAR(levelOf(0.5f) / full, 0.5, 0.01);
    EXPECT_NEAR(levelOf(0.25f) / full, 0.25, 0.01);
}

TEST(CaptureAudioDevice, PitchPauseStopAndMuteAreHeard) {
    // A 0.5 s tone: at pitch 2 it has ended by 0.3 s; paused or stopped it is silent; muted too.
    {
        CaptureFixture f;
        f.source->clip = ToneClip(0.5f);
        // At double pitch the 0.5 s tone lasts 0.25 s; the two ranges below stop just short of
        // that moment and start just after it.
        f.source->pitch = 2.0f;
        f.source->Play();
        f.test.Step(36);
        EXPECT_GT(f.Rms(0.0, 0.24).both(), 0.05);
        EXPECT_LT(f.Rms(0.27, 0.5).both(), 1e-6);
        EXPECT_FALSE(f.source->IsPlaying());
    }
    {
        // Each 18 frames are one 0.25 s phase: playing, paused, resumed, stopped, muted. Most
        // ranges start 0.02 s after a change to keep clear of the transition. Only 0.5 s of the 1
        // s clip is used before the stop, so the silence there can't come from the clip running
        // out.
        CaptureFixture f;
        f.source->Play();
        f.test.Step(18);
        f.source->Pause();
        f.test.Step(18);
        f.source->UnPause();
        f.test.Step(18);
        f.source->Stop();
        f.test.Step(18);
        f.source->mute = true;
        f.source->Play();
        f.test.Step(18);
        EXPECT_GT(f.Rms(0.0, 0.24).both(), 0.05);
        EXPECT_LT(f.Rms(0.27, 0.5).both(), 1e-6) << "paused";
        EXPECT_GT(f.Rms(0.52, 0.74).both(), 0.05) << "unpaused";
        EXPECT_LT(f.Rms(0.77, 1.0).both(), 1e-6) << "stopped";
        EXPECT_LT(f.Rms(1.0, 1.25).both(), 1e-6) << "muted";
        EXPECT_EQ(f.capture->Mixer().PlayingVoices(), 1) << "a muted source still plays";
    }
}

TEST(CaptureAudioDevice, RendersExactlyTheGameTime) {
    struct Case {
        float frameTime;
        int frames;
        long long sampleFrames;
    };
    // The mix runs at 48000 frames a second, so 100 frames of 1/72 s make 66666 whole sample
    // frames. One game frame is 666.67 of them, and the fraction has to be carried over: dropping
    // it each time would give 66600.
    for (Case c : {Case{1.0f / 72.0f, 100, 66666}, Case{1.0f / 60.0f, 7, 5600}, Case{0.013f, 1000, 624000}}) {
        SCOPED_TRACE(c.frameTime);
        CaptureFixture f;
        f.test.frameTime = c.frameTime;
        f.test.Step(c.frames);
        // Single-precision frame times carry a rounding error of their own.
        EXPECT_NEAR(static_cast<double>(f.capture->FramesRendered()), static_cast<double>(c.sampleFrames),
                    1.0);
        EXPECT_EQ(f.capture->Mix().size(), static_cast<std::size_t>(f.capture->FramesRendered()) * 2);
    }
}

/// Runs the same short scene into a WAV file.
void CaptureRun(const std::string& path) {
    // The world is local, so it and its device are gone by the time a caller reads the file.
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    std::string error;
    ASSERT_TRUE(audio.UseCaptureDevice(path, error)) << error;
    EXPECT_STREQ(audio.Device().Name(), "capture");
    test.Create("Head").AddComponent<AudioListener>();
    GameObject& speaker = test.Create("Speaker", Vector3(-1, 0, 2));
    speaker.AddComponent<AudioReverbFilter>().reverbPreset = AudioReverbPreset::Hallway;
    auto& source = speaker.AddComponent<AudioSource>();
    source.spatialBlend = 0.7f;
    source.PlayOneShot(ToneClip(0.3f, 22050, 300.0f), 0.7f);
    test.Step(20);
    // Frame 20 is about 0.28 s, just before the first 0.3 s one-shot would end at normal pitch, so
    // the mix also covers two overlapping voices. With the 52 frames that follow, the run lasts 72
    // frames, or 1 s.
    source.pitch = 1.4f;
    source.PlayOneShot(ToneClip(0.3f, 48000, 500.0f));
    test.Step(52);
}

TEST(CaptureAudioDevice, SameRunWritesTheSameFile) {
    const fs::path folder = fs::temp_directory_path() / ("blacklight-capture-" + std::to_string(::getpid()));
    // The files go into an "audio" subfolder because the reader below loads one by the asset name
    // "audio/first.wav", relative to this folder.
    fs::create_directories(folder / "audio");
    const std::string first = (folder / "audio" / "first.wav").string();
    const std::string second = (folder / "audio" / "second.wav").string();
    CaptureRun(first);
    CaptureRun(second);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const auto a = bytes(first);
    // A 44-byte WAV header plus nine tenths of a second at 4 bytes a stereo frame: 172844 bytes.
    // Without this check two empty files would pass as equal.
    EXPECT_GT(a.size(), 44u + 48000u * 4u * 9u / 10u);
    // Compares byte for byte, so mixing must not depend on the clock, on addresses or on anything
    // else that differs between runs.
    EXPECT_EQ(a, bytes(second));

    // The file reads back as a stereo clip of the run's second of game time.
    TestWorld reader;
    reader.world().Assets().SetFolder(folder.string());
    std::string error;
    auto clip = reader.world().Assets().Load<AudioClip>("audio/first.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 48000);
    // One sample frame of slack, for the rounding of the summed frame times.
    EXPECT_NEAR(clip->Length(), 1.0f, 1.0f / 48000.0f);
    fs::remove_all(folder);
}

TEST(CaptureAudioDevice, RefusesAFileItCannotWrite) {
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    std::string error;
    // The message has to name the path, and a failed open must leave the current device in place.
    EXPECT_FALSE(audio.UseCaptureDevice("/nonexistent-folder/mix.wav", error));
    EXPECT_NE(error.find("/nonexistent-folder/mix.wav"), std::string::npos) << error;
    EXPECT_STREQ(audio.Device().Name(), "none");
}

TEST(CaptureAudioDevice, AStopFadeIsHeardFallingAfterTheSourceHasGone) {
    // A 2D tone stopped at 0.5 s by its object's destruction: cut off without a fade; with a
    // 0.5 s fade, heard going on and falling until it is silent at 1.0 s.
    for (const float fade : {0.0f, 0.5f}) {
        CaptureFixture f;
        AudioSource& music = f.AddSource("Music", Vector3(0.0f), 0.0f);
        music.clip = ToneClip(4.0f);
        music.stopFadeTime = fade;
        music.Play();
        f.test.Step(36);
        // The object goes at the end of the next frame, about 0.514 s into the mix, so the silent
        // ranges start a little later: 0.53 s without a fade and 1.03 s with one.
        f.test.world().Destroy(&music.GetGameObject());
        f.test.Step(72);
        const double before = f.Rms(0.3, 0.5).both();
        EXPECT_GT(before, 0.1);
        if (fade == 0.0f) {
            EXPECT_LT(f.Rms(0.53, 1.0).both(), 1e-6) << "cut off";
            continue;
        }
        // For a straight fall over 0.5 s the gain is about 0.9 in the middle of the early range
        // and 0.2 in the late one, which leaves the bounds of 0.6 and one half ample room.
        const double early = f.Rms(0.52, 0.62).both(), late = f.Rms(0.85, 0.95).both();
        EXPECT_GT(early, before * 0.6);
        EXPECT_LT(late, early * 0.5);
        EXPECT_GT(late, 1e-3);
        EXPECT_LT(f.Rms(1.03, 1.5).both(), 1e-6) << "silent once the fade is over";
        // The finished fade must also give its voice back to the mixer, not just go on playing
        // silently.
        EXPECT_EQ(f.capture->Mixer().PlayingVoices(), 0);
    }
}

} // namespace
} // namespace bl

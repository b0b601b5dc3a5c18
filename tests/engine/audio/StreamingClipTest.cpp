// Long sounds stream from their files as they play; every device plays a streamed clip exactly as
// its decoded copy: the none device in timing, the capture device sample for sample, the output
// device fed by the world's decode worker.
#include "engine/audio/AudioClip.h"

#include "SoundTestFiles.h"
#include "engine/audio/AudioDecodeWorker.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptureAudioDevice.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/audio/OpenAlMixer.h"
#include "engine/audio/SoundDecoder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace bl {
namespace {

namespace fs = std::filesystem;
using testing::SoundFolder;
using testing::TestWorld;

/// Never streamed, and always streamed: the same file read both ways.
constexpr double NeverStream = 1e12;
constexpr double AlwaysStream = 0.0;

// Throws because googletest's ASSERT macros work only in functions returning void; the exception
// fails the calling test.
std::string ShippedSound(const std::string& file) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    if (!assets)
        throw std::runtime_error("the test environment names the assets folder");
    return (fs::path(assets) / "audio" / file).string();
}

// The clip is named "audio/" plus the bare file name, whatever folder the file lies in; the
// missing-file check below looks for that name in the stream's error. A threshold of NeverStream
// or AlwaysStream picks how the clip is held.
std::shared_ptr<const AudioClip> ReadClip(const std::string& file, double streamAboveSeconds) {
    std::string error;
    auto clip =
        AudioClip::Read("audio/" + fs::path(file).filename().string(), file, error, streamAboveSeconds);
    if (!clip)
        throw std::runtime_error(error);
    return clip;
}

/// The first index where two mixes differ, or -1.
long long FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Mixes of unequal length always count as different, even where one is the start of the other:
    // 100 and 120 samples give 100. Their samples are not compared, so the index may lie after an
    // earlier difference.
    if (a.size() != b.size())
        return static_cast<long long>(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return static_cast<long long>(i);
    return -1;
}

double Rms(const std::vector<float>& mix) {
    double sum = 0;
    for (float sample : mix)
        sum += static_cast<double>(sample) * sample;
    // An empty mix counts as silence, which avoids dividing by zero.
    return mix.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mix.size()));
}

TEST(AudioClip, StreamsSoundsLongerThanTenSecondsAndKeepsShorterOnesDecoded) {
    SoundFolder folder("threshold");
    struct Case {
        const char* file;
        int format;
        double seconds;
        int channels;
        bool streamed;
    };
    // 9.9 s and 10.5 s lie close on either side of the ten-second threshold, and the stereo rows
    // show that it goes by time and not by the number of samples.
    const Case cases[] = {
        {"effect.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0, 1, false},
        {"just-under.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 9.9, 2, false},
        {"music.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 10.5, 1, true},
        {"ambience.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 12.0, 2, true},
        {"sting.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 3.0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::WriteTones(folder / c.file, c.format, c.seconds, c.channels);
        int channels = 0;
        const std::size_t decoded = testing::DecodeWhole(folder / c.file, channels).size();
        std::string error;
        auto clip = AudioClip::Read(std::string("audio/") + c.file, folder / c.file, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->Streamed(), c.streamed);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->FrameCount() * static_cast<std::size_t>(c.channels), decoded);
        if (c.streamed) {
            EXPECT_TRUE(clip->Samples().empty()) << "a streamed clip keeps no samples";
        } else {
            EXPECT_EQ(clip->Samples().size(), decoded);
            // Must come after the call to Samples(): a short Ogg clip is decoded only when its
            // samples are first asked for, so "sting.ogg" need not be resident before that.
            EXPECT_TRUE(clip->Resident());
        }
    }
    // The game's narration is the one shipped sound past the threshold.
    EXPECT_TRUE(ReadClip(ShippedSound("intro-narration.ogg"), AudioClip::StreamAboveSeconds)->Streamed());
    EXPECT_FALSE(ReadClip(ShippedSound("menu-music.ogg"), AudioClip::StreamAboveSeconds)->Streamed());
}

TEST(AudioClip, DecodesAShortOggClipOnceAtItsFirstUse) {
    auto clip = ReadClip(ShippedSound("thunder.ogg"), AudioClip::StreamAboveSeconds);
    EXPECT_FALSE(clip->Resident()) << "the load read its headers only";
    // The length is known before anything is decoded: 5 s at 48000 Hz.
    EXPECT_EQ(clip->FrameCount(), 240000u);
    // This call does the decoding. The reference is kept so that the later calls can be checked to
    // return the same vector.
    const std::vector<float>& samples = clip->Samples();
    EXPECT_TRUE(clip->Resident());
    int channels = 0;
    EXPECT_EQ(samples, testing::DecodeWhole(ShippedSound("thunder.ogg"), channels));
    EXPECT_EQ(&clip->Samples(), &samples);
    EXPECT_EQ(clip->Samples().data(), samples.data()) << "decoded once";
}

/// Drains `stream` as a consumer would, filling it on the same thread.
std::vector<float> Drain(AudioStream& stream, std::size_t maxFrames) {
    std::vector<float> all;
    AudioStream::Block block;
    // The limit is checked between blocks and whole blocks are appended, so the result can run
    // past `maxFrames` by part of a block. A looping stream needs the limit, since it has no end
    // of its own.
    while (all.size() < maxFrames * static_cast<std::size_t>(stream.Channels())) {
        if (!stream.Front(block)) {
            // With no block at the front the ring is empty and has room, so a Fill that adds
            // nothing means the stream is over.
            if (!stream.Fill())
                break;
            continue;
        }
        // Copied before Pop, because the block only points at samples that belong to the stream.
        all.insert(all.end(), block.samples,
                   block.samples + block.frames * static_cast<std::size_t>(stream.Channels()));
        stream.Pop();
    }
    return all;
}

TEST(AudioStream, HandsOutTheClipInBlocksFromItsStartFrameThenEnds) {
    SoundFolder folder("stream");
    testing::WriteTones(folder / "tones.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1.5, 2);
    int channels = 0;
    const std::vector<float> whole = testing::DecodeWhole(folder / "tones.ogg", channels);
    auto clip = ReadClip(folder / "tones.ogg", AlwaysStream);
    // Start frames 1 and 30001 fall on no round block boundary, so a start rounded to one would
    // shift every sample that follows.
    for (long long start : {0LL, 1LL, 30001LL}) {
        SCOPED_TRACE(start);
        AudioStream stream(clip, start, false);
        std::size_t filled = 0;
        // Nothing is taken out meanwhile, so Fill has to stop at a full ring. Even from frame
        // 30001 some 42000 of the 72000 frames remain, enough to fill every block.
        while (stream.Fill())
            ++filled;
        EXPECT_EQ(filled, AudioStream::BlockCount) << "no further ahead than its ring";
        // The limit is far above the clip's 72000 frames, so the drain stops at the stream's end
        // and not at the limit.
        const std::vector<float> all = Drain(stream, 1000000);
        EXPECT_TRUE(stream.Ended());
        EXPECT_TRUE(stream.Drained());
        // Two samples per frame, so the expected sound begins at sample `start * 2`.
        EXPECT_EQ(all, std::vector<float>(whole.begin() + start * 2, whole.end()));
    }
}

TEST(AudioStream, LoopsOnWithTheClipsStartAndPadsWhatTheFileLacksWithSilence) {
    SoundFolder folder("stream-loop");
    testing::WriteTones(folder / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.25);
    int channels = 0;
    const std::vector<float> whole = testing::DecodeWhole(folder / "short.wav", channels);
    auto clip = ReadClip(folder / "short.wav", AlwaysStream);
    // The clip has 12000 frames and the stream starts halfway, so it wraps after 6000 frames and
    // then every 12000: draining 40000 crosses the end three times or more.
    AudioStream looping(clip, 6000, true);
    const std::vector<float> played = Drain(looping, 40000);
    EXPECT_FALSE(looping.Ended());
    // The sound is mono, so samples and frames share an index. Played frame 6000, for example,
    // must be frame (6000 + 6000) % 12000 = 0 of the file.
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], whole[(i + 6000) % whole.size()]) << "frame " << i;

    // The file changed after the load: what it no longer holds plays as silence, so the stream
    // keeps the clip's length (and the world's clock) all the same.
    testing::WriteTones(folder / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1);
    // The clip still has its 12000 frames while the file now holds 4800. The tones depend only on
    // the frame number, so those 4800 match the old start and the other 7200 must be zeros.
    AudioStream shortened(clip, 0, false);
    const std::vector<float> padded = Drain(shortened, 1000000);
    ASSERT_EQ(padded.size(), whole.size());
    EXPECT_TRUE(std::equal(padded.begin(), padded.begin() + 4800, whole.begin()));
    EXPECT_TRUE(std::all_of(padded.begin() + 4800, padded.end(), [](float s) { return s == 0.0f; }));

    // With the file gone a new stream still hands out the clip's full length, all of it padding,
    // and reports the failure through Error() instead of throwing.
    fs::remove(folder / "short.wav");
    AudioStream missing(clip, 0, false);
    const std::vector<float> silent = Drain(missing, 1000000);
    EXPECT_EQ(silent.size(), whole.size());
    EXPECT_FALSE(missing.Error().empty());
    EXPECT_NE(missing.Error().find("audio/short.wav"), std::string::npos) << missing.Error();
}

/// One run of a source into an in-memory capture: a listener at the origin, the source at
/// `position` with `clip`, and `script` called before every frame with the frame's number.
struct CaptureRun {
    // Assigned between runs, so that one set-up can play the decoded and then the streamed copy.
    std::shared_ptr<const AudioClip> clip;
    // At the default frame time 72 frames are one second.
    int frames = 72;
    float frameTime = 1.0f / 72.0f;
    Vector3 position{0.0f};
    AudioReverbPreset reverb = AudioReverbPreset::Off;
    // Must be set before Mix(), which calls it without a check; an empty std::function throws when
    // called.
    std::function<void(AudioSource&, int)> script;

    // Builds a fresh world for each call, so two runs differ only in the fields changed between
    // them and their mixes can be compared sample for sample.
    std::vector<float> Mix() const {
        TestWorld test;
        test.frameTime = frameTime;
        std::string error;
        auto device = CaptureAudioDevice::Open({.keepInMemory = true}, error);
        if (!device)
            throw std::runtime_error(error);
        // Taken before the device moves into the audio system. The pointer is used only while
        // `test`, and so the world holding the device, is alive; the mix is returned by value.
        CaptureAudioDevice* capture = device.get();
        test.world().System<AudioSystem>().SetDevice(std::move(device));
        test.Create("Head").AddComponent<AudioListener>();
        GameObject& speaker = test.Create("Speaker", position);
        // With the preset Off no filter is added at all, so those cases run without the reverb
        // component.
        if (reverb != AudioReverbPreset::Off)
            speaker.AddComponent<AudioReverbFilter>().reverbPreset = reverb;
        auto& source = speaker.AddComponent<AudioSource>();
        source.playOnAwake = false;
        // At the origin the source sits on the listener and has no direction, so it plays
        // unplaced; anywhere else it is fully spatial.
        source.spatialBlend = position == Vector3(0.0f) ? 0.0f : 1.0f;
        source.clip = clip;
        for (int frame = 0; frame < frames; ++frame) {
            // Runs before the step, so what the script changes is already in force for the audio
            // of that same frame.
            script(source, frame);
            test.Step();
        }
        return capture->Mix();
    }
};

TEST(CaptureAudioDevice, MixesAStreamedClipSampleForSampleAsItsDecodedCopy) {
    SoundFolder folder("capture-streamed");
    testing::WriteTones(folder / "mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1.2);
    testing::WriteTones(folder / "stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0, 2);
    testing::WriteTones(folder / "slow.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1.5, 1, 22050);
    testing::WriteTones(folder / "wide.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.8, 3);
    // 2400 frames, the length the case of a loop shorter than one block relies on.
    testing::WriteTones(folder / "blip.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.05);
    struct Case {
        const char* name;
        std::string file;
        int frames;
        float frameTime;
        std::function<void(AudioSource&, int)> script;
        Vector3 position = Vector3(0.0f);
        AudioReverbPreset reverb = AudioReverbPreset::Off;
    };
    const std::vector<Case> cases = {
        {"played through, and past its end", folder / "mono.ogg", 100, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             // 97 frames remain after the start, about 1.35 s, so the 1.2 s sound ends inside the
             // run and the silence after it is compared as well.
             if (f == 3)
                 s.Play();
         }},
        {"a looping stereo sound over its end", folder / "stereo.flac", 190, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             // 190 frames are 2.64 s, so the 1.0 s sound wraps twice.
             if (f == 0) {
                 s.loop = true;
                 s.Play();
             }
         }},
        {"pitch 2.7, a 22.05 kHz sound", folder / "slow.ogg", 60, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             // 60 frames at pitch 2.7 use 2.25 s of a 1.5 s sound, so the resampled stream also
             // crosses the loop point.
             if (f == 0) {
                 s.pitch = 2.7f;
                 s.loop = true;
                 s.Play();
             }
         }},
        {"started at 0.4137 s", folder / "mono.ogg", 60, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             // 0.4137 s is about frame 19857.6 at 48000 Hz, so playback starts between two frames
             // of the file.
             if (f == 1) {
                 s.SetTime(0.4137f);
                 s.Play();
             }
         }},
        {"a jump while playing", folder / "stereo.flac", 60, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             if (f == 0)
                 s.Play();
             // By frame 20 the sound has reached about 0.28 s, so this jumps back to a part
             // already played and what was decoded ahead is of no use.
             if (f == 20)
                 s.SetTime(0.05f);
         }},
        {"paused, its pitch changed and let go", folder / "mono.ogg", 110, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             if (f == 0)
                 s.Play();
             if (f == 15)
                 s.Pause();
             // The pitch changes while the source is paused and again while it plays. At 1.9 from
             // frame 50 on, the sound runs out near frame 81, before the run's 110 frames are
             // over.
             if (f == 30) {
                 s.pitch = 0.6f;
                 s.UnPause();
             }
             if (f == 50)
                 s.pitch = 1.9f;
         }},
        {"overlapping one-shots", folder / "stereo.flac", 90, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             // The sound lasts 72 frames, so from frame 40 to 72 all three shots are heard at
             // once, each at a different place in the same file.
             if (f == 0 || f == 9 || f == 40)
                 s.PlayOneShot(s.clip, 0.6f);
         }},
        {"a loop shorter than one streamed block", folder / "blip.wav", 40, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             // The 0.05 s sound repeats about eleven times in 40 frames, so a single block has to
             // hold the loop point more than once.
             if (f == 0) {
                 s.loop = true;
                 s.Play();
             }
         }},
        {"three channels folded to mono", folder / "wide.wav", 70, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             if (f == 0)
                 s.Play();
         }},
        {"long frames", folder / "mono.ogg", 30, 1.0f / 20.0f,
         [](AudioSource& s, int f) {
             // Each step covers 0.05 s, which at pitch 1.3 takes 3120 frames of the file, against
             // about 667 per step at pitch 1 and 72 frames a second.
             if (f == 0) {
                 s.pitch = 1.3f;
                 s.Play();
             }
         }},
        {"placed, in a stone room", folder / "stereo.flac", 80, 1.0f / 72.0f,
         [](AudioSource& s, int f) {
             // Away from the origin the run uses a spatial blend of 1 and a reverb filter, and its
             // 80 frames go past the sound's 1.0 s.
             if (f == 0)
                 s.Play();
         },
         Vector3(-2.0f, 0.0f, 1.0f), AudioReverbPreset::Stoneroom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRun run{.frames = c.frames,
                       .frameTime = c.frameTime,
                       .position = c.position,
                       .reverb = c.reverb,
                       .script = c.script};
        run.clip = ReadClip(c.file, NeverStream);
        // This check and the one on the streamed copy make sure that the two runs really take
        // different paths; otherwise a clip would be compared with itself.
        ASSERT_FALSE(run.clip->Streamed());
        const std::vector<float> decoded = run.Mix();
        run.clip = ReadClip(c.file, AlwaysStream);
        ASSERT_TRUE(run.clip->Streamed());
        const std::vector<float> streamed = run.Mix();
        // Two silent mixes would be equal too, so the comparison means something only if there is
        // sound.
        EXPECT_GT(Rms(decoded), 0.01) << "something is heard";
        EXPECT_EQ(FirstDifference(decoded, streamed), -1);
    }
}

TEST(CaptureAudioDevice, MixesTheGamesNarrationStreamedAsDecoded) {
    CaptureRun run{.frames = 72 * 14, .script = [](AudioSource& s, int f) {
                       if (f == 0)
                           s.Play();
                   }};
    // Read with the ordinary threshold, so this covers the clip as a normal load holds it. The run
    // lasts 14 s, longer than the threshold itself.
    run.clip = ReadClip(ShippedSound("intro-narration.ogg"), AudioClip::StreamAboveSeconds);
    ASSERT_TRUE(run.clip->Streamed());
    const std::vector<float> streamed = run.Mix();
    run.clip = ReadClip(ShippedSound("intro-narration.ogg"), NeverStream);
    EXPECT_EQ(FirstDifference(run.Mix(), streamed), -1);
}

TEST(AudioSource, PlaysAStreamedClipForAsLongAsItsDecodedCopy) {
    SoundFolder folder("timing");
    testing::WriteTones(folder / "tones.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.9);
    struct Case {
        const char* name;
        float pitch;
        float start;
    };
    for (Case c : {Case{"pitch 1", 1.0f, 0.0f}, Case{"pitch 1.7 from 0.2 s", 1.7f, 0.2f}}) {
        SCOPED_TRACE(c.name);
        TestWorld test;
        // Counts the steps until the source stops by itself. Both copies play in one world, the
        // second on a new source made after the first has finished.
        auto endFrame = [&](std::shared_ptr<const AudioClip> clip) {
            auto& source = test.Create("Speaker").AddComponent<AudioSource>();
            source.playOnAwake = false;
            source.clip = std::move(clip);
            source.pitch = c.pitch;
            source.SetTime(c.start);
            source.Play();
            int frame = 0;
            // The bound keeps a source that never stops from hanging the test; the check below
            // that the count is under 1000 then reports it.
            while (source.IsPlaying() && frame < 1000) {
                test.Step();
                ++frame;
            }
            return frame;
        };
        const int decoded = endFrame(ReadClip(folder / "tones.ogg", NeverStream));
        EXPECT_EQ(endFrame(ReadClip(folder / "tones.ogg", AlwaysStream)), decoded);
        // Equal counts could also come from two sources that end at once, so the sound has to last
        // a while.
        EXPECT_GT(decoded, 10);
        EXPECT_LT(decoded, 1000);
    }
}

/// Steps `test` until `done` holds, giving the decode worker time between frames; false when it
/// never does (a bound so that a broken worker fails the test instead of hanging it).
bool StepUntil(TestWorld& test, const std::function<bool()>& done) {
    // At least 4 s in all, given the 1 ms sleep in each turn. The sleep matters because steps
    // alone could use up the turns before the worker thread gets to run.
    for (int i = 0; i < 4000; ++i) {
        if (done())
            return true;
        test.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The last step may have been the one that made it hold.
    return done();
}

// OpenAL Soft reads its driver list once, at its first device: before any test, so that these
// tests run against the null driver (which mixes in real time to nothing).
const bool nullDriver = [] { return ::setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

TEST(OpenAlAudioDevice, PlaysAStreamedClipThatTheWorldsWorkerDecodes) {
    ASSERT_TRUE(nullDriver);
    SoundFolder folder("speaker");
    testing::WriteTones(folder / "tones.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2.0);
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    EXPECT_EQ(audio.DecodeWorker(), nullptr) << "no thread for the none device";
    ASSERT_TRUE(audio.UseOutputDevice());
    ASSERT_NE(audio.DecodeWorker(), nullptr);
    // The cast is valid only because UseOutputDevice succeeded just before; with another device in
    // place it would be undefined behaviour.
    const OpenAlMixer& mixer = static_cast<const OpenAlAudioDevice&>(audio.Device()).Mixer();
    test.Create("Head").AddComponent<AudioListener>();
    auto& source = test.Create("Speaker").AddComponent<AudioSource>();
    source.playOnAwake = false;
    // Looping keeps the 2 s sound from ending by itself while the test waits for the worker.
    source.loop = true;
    source.clip = ReadClip(folder / "tones.ogg", AlwaysStream);
    source.Play();
    // The number of frames this takes is not fixed, since the first blocks come from another
    // thread. The pause, resume and stop that follow must each show after a single step.
    EXPECT_TRUE(StepUntil(test, [&] { return mixer.PlayingVoices() == 1; })) << "the stream starts";
    source.Pause();
    test.Step();
    EXPECT_EQ(mixer.PlayingVoices(), 0);
    source.UnPause();
    test.Step();
    EXPECT_EQ(mixer.PlayingVoices(), 1);
    source.Stop();
    test.Step();
    EXPECT_EQ(mixer.PlayingVoices(), 0);
}

TEST(AudioDecodeWorker, DecodesShortClipsLoadedForARealTimeOutputAhead) {
    ASSERT_TRUE(nullDriver);
    TestWorld test;
    AudioSystem& audio = test.world().System<AudioSystem>();
    ASSERT_TRUE(audio.UseOutputDevice());
    // Going up twice turns "<assets>/audio/thunder.ogg" into the assets folder, which the name
    // given to Load is relative to.
    test.world().Assets().SetFolder(
        fs::path(ShippedSound("thunder.ogg")).parent_path().parent_path().string());
    std::string error;
    auto clip = test.world().Assets().Load<AudioClip>("audio/thunder.ogg", error);
    ASSERT_NE(clip, nullptr) << error;
    // No source exists in this world and Samples() has not been called yet, so only the worker can
    // have decoded the clip.
    EXPECT_TRUE(StepUntil(test, [&] { return clip->Resident(); })) << "decoded without being played";
    EXPECT_EQ(clip->Samples().size(), 240000u);
}

TEST(AudioDecodeWorker, KeepsAStreamFilledAsItIsEmptied) {
    SoundFolder folder("worker");
    testing::WriteTones(folder / "tones.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2.0);
    int channels = 0;
    const std::vector<float> whole = testing::DecodeWhole(folder / "tones.flac", channels);
    // Shared, because the worker is given the stream while the test goes on reading from it.
    auto stream = std::make_shared<AudioStream>(ReadClip(folder / "tones.flac", AlwaysStream), 0, false);
    AudioDecodeWorker worker;
    worker.Add(stream);
    std::vector<float> all;
    AudioStream::Block block;
    // From here this thread only takes blocks out and the worker alone fills them. The bound makes
    // a stalled worker end the loop with the stream not drained, which the check after it reports.
    for (int wait = 0; wait < 20000 && !stream->Drained(); ++wait) {
        if (!stream->Front(block)) {
            // An empty ring is normal here and means only that the worker has not caught up; it is
            // not the end of the stream.
            std::this_thread::sleep_for(std::chrono::microseconds(250));
            continue;
        }
        // The file is mono, so the number of frames is also the number of samples.
        all.insert(all.end(), block.samples, block.samples + block.frames);
        stream->Pop();
        // Called after Pop, when there is room in the ring again for the worker to fill.
        worker.Wake();
    }
    EXPECT_TRUE(stream->Drained());
    EXPECT_EQ(all, whole);
}

} // namespace
} // namespace bl

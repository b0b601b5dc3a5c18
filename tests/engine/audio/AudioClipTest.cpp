/*
 * Checks how sounds become clips: built from samples in memory, loaded through a world's
 * AssetCache, or named by an AudioSource in a scene file. The file tests point a TestWorld at an
 * assets folder, either a temporary one made for the test or the one named by BLACKLIGHT_ASSETS,
 * and do so before the first load. The cache's counters and the identity of the returned clips
 * then show whether a file was read again or shared. Refused loads are checked by the text of
 * their error.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneFile.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

/// An assets folder of the test's own, with scenes/ and audio/, for a world to read from.
struct ClipAssets {
    // The test's name and the process id make the folder's name, so tests running side by side in
    // separate processes do not delete each other's files.
    fs::path root;
    ClipAssets() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("blacklight-audio-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, so that a test finds
        // just the files it puts there.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "audio");
    }
    ~ClipAssets() { fs::remove_all(root); }
    void Write(const std::string& relative, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it. The stream creates no folders: the parent must be there already.
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    /// A scene with one object "Speaker" whose AudioSource names `clipPath`.
    void WriteSpeakerScene(const std::string& name, const std::string& clipPath) const {
        Write("scenes/" + name + ".json",
              R"({ "objects": [ { "name": "Speaker", "components": [ { "type": "AudioSource",
                   "fields": { "playOnAwake": false, "clip": ")" +
                  clipPath + R"(" } } ] } ] })");
    }
};

TEST(AudioClip, FromSamplesKnowsItsShape) {
    // Three seconds of two channels are 22050 * 2 * 3 = 132300 samples; the one added is half a
    // frame and must not count towards the length.
    auto clip = AudioClip::FromSamples("stereo", 22050, 2, std::vector<float>(22050 * 2 * 3 + 1, 0.25f));
    EXPECT_EQ(clip->Path(), "stereo");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->FrameCount(), 22050u * 3u);
    EXPECT_EQ(clip->Samples().size(), 22050u * 2u * 3u) << "the partial last frame is dropped";
    EXPECT_FLOAT_EQ(clip->Length(), 3.0f);
}

TEST(AudioClip, LoadRefusesMissingEscapingAndUndecodableFiles) {
    ClipAssets assets;
    TestWorld test;
    AssetCache& cache = test.world().Assets();
    cache.SetFolder(assets.root.string());
    assets.Write("audio/broken.wav", "RIFF this is no sound file");
    struct Case {
        const char* path;
        const char* errorFragment;
    };
    for (Case c : {Case{"audio/missing.wav", "'audio/missing.wav' not found"},
                   Case{"../outside.wav", "not a path below the assets folder"},
                   Case{"/etc/passwd", "not a path below the assets folder"},
                   Case{"audio/broken.wav", "cannot decode audio clip 'audio/broken.wav'"}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(cache.Load<AudioClip>(c.path, error), nullptr);
        EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
    }
    EXPECT_EQ(cache.Count(), 0u) << "nothing of a faulty file is kept";
}

TEST(AudioClip, LoadsTheGamesSoundFilesOnceEach) {
    const char* shipped = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(shipped, nullptr) << "the test environment names the assets folder";
    TestWorld test;
    AssetCache& cache = test.world().Assets();
    cache.SetFolder(shipped);
    struct Case {
        const char* path;
        float length;
        std::size_t files; // the clip, and the caption file beside it where it has one
    };
    for (Case c : {Case{"audio/torch-click.wav", 0.07f, 1}, Case{"audio/thunder.ogg", 5.0f, 2}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        // Reads() counts on from case to case, so each case compares with the value before it: one
        // more for the click, two for the thunder with its captions.
        const std::size_t readsBefore = cache.Reads();
        auto clip = cache.Load<AudioClip>(c.path, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->Path(), c.path);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->Frequency(), 48000);
        EXPECT_NEAR(clip->Length(), c.length, 1e-3f);
        float peak = 0;
        for (float sample : clip->Samples())
            peak = std::max(peak, std::abs(sample));
        EXPECT_GT(peak, 0.1f) << "decoded, not silence";
        EXPECT_LE(peak, 1.0f);
        // substr(6) cuts off "audio/", giving for example "audio/./torch-click.wav". It names the
        // same file, so it must find the same clip and add no read.
        const std::string respelled = "audio/./" + std::string(c.path).substr(6);
        EXPECT_EQ(cache.Load<AudioClip>(respelled, error), clip) << "decoded once and shared";
        EXPECT_EQ(cache.Reads(), readsBefore + c.files);
    }
}

TEST(AudioClip, EachWorldDecodesAClipOnceAndSharesItWithNoOtherWorld) {
    ClipAssets assets;
    fs::copy_file(fs::path(std::getenv("BLACKLIGHT_ASSETS")) / "audio" / "torch-click.wav",
                  assets.root / "audio" / "click.wav");
    TestWorld first;
    TestWorld second;
    first.world().Assets().SetFolder(assets.root.string());
    second.world().Assets().SetFolder(assets.root.string());
    std::string error;
    auto clip = first.world().Assets().Load<AudioClip>("audio/click.wav", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(first.world().Assets().Load<AudioClip>("audio/click.wav", error), clip);
    EXPECT_EQ(first.world().Assets().Reads(), 1u) << "decoded once in its world";
    // Find looks in the cache without loading: it gives null here though the file is in the
    // folder, and the call below does the reading.
    EXPECT_EQ(second.world().Assets().Find<AudioClip>("audio/click.wav"), nullptr);
    auto other = second.world().Assets().Load<AudioClip>("audio/click.wav", error);
    ASSERT_NE(other, nullptr) << error;
    EXPECT_NE(other, clip) << "the other world decodes its own";
    EXPECT_EQ(second.world().Assets().Reads(), 1u);
    first.world().Assets().Clear();
    EXPECT_EQ(second.world().Assets().Find<AudioClip>("audio/click.wav"), other)
        << "clearing one world's cache leaves the other's";
}

TEST(AudioClip, SceneSourcesNamingOneFileShareItsClip) {
    ClipAssets assets;
    fs::copy_file(fs::path(std::getenv("BLACKLIGHT_ASSETS")) / "audio" / "torch-click.wav",
                  assets.root / "audio" / "click.wav");
    // A leaves playOnAwake out and so shows its default, while B turns it off; both name the same
    // clip.
    assets.Write("scenes/Room.json", R"({ "objects": [
        { "name": "A", "components": [ { "type": "AudioSource", "fields": { "clip": "audio/click.wav" } } ] },
        { "name": "B", "components": [ { "type": "AudioSource",
          "fields": { "clip": "audio/click.wav", "playOnAwake": false, "rolloffMode": "Linear" } } ] } ] })");
    TestWorld test;
    InstallSceneFiles(test.world(), assets.root.string());
    std::string error;
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("Room", &error)) << error;
    auto* a = test.world().Find("A")->GetComponent<AudioSource>();
    auto* b = test.world().Find("B")->GetComponent<AudioSource>();
    ASSERT_NE(a->clip, nullptr);
    EXPECT_EQ(a->clip, b->clip);
    EXPECT_EQ(a->clip->Path(), "audio/click.wav");
    // No frame is stepped in between: LoadSceneNow has already woken the objects when it returns.
    EXPECT_TRUE(a->IsPlaying()) << "plays on awake";
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_EQ(b->rolloffMode, AudioRolloffMode::Linear);
    // Reading the field through the type registry gives back the path as the scene file writes it,
    // not the clip itself.
    const FieldInfo* clipField = TypeRegistry::Get().TypeOf(*a)->FindField("clip");
    ASSERT_NE(clipField, nullptr);
    EXPECT_EQ(clipField->getValue(*a).AsString(), "audio/click.wav");
}

TEST(AudioClip, SceneNamingAMissingClipDoesNotLoad) {
    ClipAssets assets;
    assets.WriteSpeakerScene("Room", "audio/nothing-here.ogg");
    TestWorld test;
    InstallSceneFiles(test.world(), assets.root.string());
    std::string error;
    EXPECT_FALSE(test.world().Scenes().LoadSceneNow("Room", &error));
    // The message has to name object, field and path, so that the faulty entry can be found in the
    // scene file.
    EXPECT_NE(error.find("Speaker"), std::string::npos) << error;
    EXPECT_NE(error.find("clip"), std::string::npos) << error;
    EXPECT_NE(error.find("audio/nothing-here.ogg"), std::string::npos) << error;
    EXPECT_EQ(test.world().Find("Speaker"), nullptr) << "nothing of the scene is half-loaded";
}

} // namespace
} // namespace bl

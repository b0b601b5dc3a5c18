#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/AssetsFolder.h"
#include "engine/core/SceneFile.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

/// An assets folder of the test's own, with scenes/ and audio/; restores the folder after.
struct ClipAssets {
    fs::path root;
    std::string previous = AssetsFolder();
    ClipAssets() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("blacklight-audio-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "audio");
        AudioClip::ClearCache();
    }
    ~ClipAssets() {
        SetAssetsFolder(previous);
        AudioClip::ClearCache();
        fs::remove_all(root);
    }
    void Write(const std::string& relative, const std::string& text) const {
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
    SetAssetsFolder(assets.root.string());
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
        EXPECT_EQ(AudioClip::Load(c.path, error), nullptr);
        EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
    }
}

TEST(AudioClip, SceneNamingAMissingClipDoesNotLoad) {
    ClipAssets assets;
    assets.WriteSpeakerScene("Room", "audio/nothing-here.ogg");
    TestWorld test;
    InstallSceneFiles(test.world(), assets.root.string());
    std::string error;
    EXPECT_FALSE(test.world().Scenes().LoadSceneNow("Room", &error));
    EXPECT_NE(error.find("Speaker"), std::string::npos) << error;
    EXPECT_NE(error.find("clip"), std::string::npos) << error;
    EXPECT_NE(error.find("audio/nothing-here.ogg"), std::string::npos) << error;
    EXPECT_EQ(test.world().Find("Speaker"), nullptr) << "nothing of the scene is half-loaded";
}

} // namespace
} // namespace bl

/*
 * Reads video clips from real and hand-made files, and drives a VideoPlayer through play, pause,
 * loop, stop and clip changes. The file tests go through the asset cache or a scene load, so they
 * also cover path handling and the error text that reaches the caller. The player tests use clips
 * made from a description alone and let the test world's frame steps move the time, which makes
 * the expected times and frames plain arithmetic. PlayerRig sets a player up while its object is
 * inactive, so that its counters see events raised on activation.
 */
#include "engine/render/VideoPlayer.h"

#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

using namespace bl;
using bl::testing::TestWorld;
namespace fs = std::filesystem;

namespace {

// Needs no file: the player tests look at time and events, not at pictures. The three numbers have
// to agree, 2.0 s at 24 frames a second being 48 frames, numbered 0 to 47.
std::shared_ptr<const VideoClip> TwoSecondClip() {
    return VideoClip::FromDescription("two seconds", {.length = 2.0, .frameRate = 24.0, .frameCount = 48});
}

// A player with counters on its events. The callbacks hold the rig's address, so the rig must stay
// where it is while the player can raise events.
struct PlayerRig {
    GameObject& object;
    VideoPlayer& player;
    int prepared = 0;
    int ends = 0;
    PlayerRig(TestWorld& w, bool playOnAwake)
        : object(w.Create("Screen")), player(AddPlayer(object, playOnAwake)) {
        // Subscribed before the object becomes active: with playOnAwake the player prepares during
        // activation, and a later subscriber would miss that first event.
        player.prepareCompleted.Add([this] { ++prepared; });
        player.loopPointReached.Add([this] { ++ends; });
        object.SetActive(true);
    }
    static VideoPlayer& AddPlayer(GameObject& object, bool playOnAwake) {
        // Inactive before the component is added, so that the clip and playOnAwake are in place by
        // the time the player wakes.
        object.SetActive(false);
        auto& player = object.AddComponent<VideoPlayer>();
        player.clip = TwoSecondClip();
        player.playOnAwake = playOnAwake;
        return player;
    }
};

/// A Matroska element: its id as written, an eight-byte size and the body.
std::string Element(std::initializer_list<unsigned char> id, const std::string& body) {
    std::string out(id.begin(), id.end());
    // The leading 0x01 announces an eight-byte size, of which the seven bytes after it hold the
    // value, highest byte first. A body of 324 bytes gives 01 00 00 00 00 00 01 44.
    out += '\x01';
    for (int shift = 48; shift >= 0; shift -= 8)
        out += static_cast<char>((body.size() >> shift) & 0xFF);
    return out + body;
}

/// A WebM file whose only stream is 20 ms of silent 8 kHz 16-bit sound.
std::string SoundOnlyWebm() {
    // Elements are built from the inside out, because each writes the size of its finished body in
    // front of it.
    auto byte = [](unsigned char value) { return std::string(1, static_cast<char>(value)); };
    // The length is given because the bytes include zeros, at which a plain C string would end.
    const std::string eightKiloHertz("\x40\xBF\x40\x00\x00\x00\x00\x00", 8); // 8000.0 as a double
    const std::string audio = Element({0xE1}, Element({0xB5}, eightKiloHertz) + Element({0x9F}, byte(1)) +
                                                  Element({0x62, 0x64}, byte(16)));
    const std::string track =
        Element({0xAE}, Element({0xD7}, byte(1)) + Element({0x73, 0xC5}, byte(1)) + Element({0x83}, byte(2)) +
                            Element({0x86}, "A_PCM/INT/LIT") + audio);
    const std::string info = Element({0x15, 0x49, 0xA9, 0x66}, Element({0x2A, 0xD7, 0xB1}, "\x0F\x42\x40"));
    // 20 ms at 8000 samples a second is 160 samples, and at two bytes each that is the 320 zero
    // bytes. The four-byte header also contains zeros, hence its explicit length.
    const std::string block = Element({0xA3}, std::string("\x81\x00\x00\x80", 4) + std::string(320, '\0'));
    const std::string cluster = Element({0x1F, 0x43, 0xB6, 0x75}, Element({0xE7}, byte(0)) + block);
    return Element({0x1A, 0x45, 0xDF, 0xA3}, Element({0x42, 0x82}, "webm")) +
           Element({0x18, 0x53, 0x80, 0x67}, info + Element({0x16, 0x54, 0xAE, 0x6B}, track) + cluster);
}

/// The test assets folder of this source tree (set for every test program).
std::string SourceAssets() {
    // Without the variable the path is relative, so the tests then depend on the directory they
    // are started from.
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    return assets ? assets : "assets";
}

} // namespace

TEST(VideoClip, ReadsLengthFrameRateAndSizeFromTheFile) {
    TestWorld w;
    AssetCache& cache = w.world().Assets();
    cache.SetFolder(SourceAssets());
    std::string error;
    auto clip = cache.Load<VideoClip>("video/test-pattern.webm", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->Length(), 2.0, 0.05);
    EXPECT_NEAR(clip->FrameRate(), 24.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(clip->FrameCount()), 48.0, 1.0);
    EXPECT_EQ(clip->Width(), 160);
    EXPECT_EQ(clip->Height(), 120);
    EXPECT_EQ(clip->Path(), "video/test-pattern.webm");
    // A different spelling of the same path must give the same clip object. The read count of 1
    // below shows that the second load came from the cache.
    EXPECT_EQ(cache.Load<VideoClip>("video/./test-pattern.webm", error), clip) << "one clip per file";
    EXPECT_EQ(cache.Reads(), 1u);
}

// Runs one scene load per bad clip and checks the whole chain of the error: scene file, object
// path, component, field and reason.
TEST(VideoClip, AMissingOrUndecodableFileFailsTheSceneLoadWithOneError) {
    // The process id keeps test programs running at the same time out of each other's folders;
    // whatever an earlier run left under the same name is removed first.
    const fs::path root = fs::temp_directory_path() / ("blacklight-video-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "video");
    std::ofstream(root / "video" / "broken.webm") << "this is not a video file";
    // A real WebM whose only stream is sound: nothing to show.
    std::ofstream(root / "video" / "sound-only.webm", std::ios::binary) << SoundOnlyWebm();
    // A real clip cut short: its container is read, its pictures are not there.
    {
        std::ifstream whole(fs::path(SourceAssets()) / "video" / "colour-sweep.webm", std::ios::binary);
        // Only the first 3000 bytes are copied.
        std::string start(3000, '\0');
        whole.read(start.data(), static_cast<std::streamsize>(start.size()));
        std::ofstream(root / "video" / "cut.webm", std::ios::binary) << start;
    }
    struct Case {
        const char* clip;
        const char* expected;
    };
    // Each text is just the part of the message that tells the cases apart; what they share is
    // checked in the loop.
    const Case cases[] = {
        {"video/missing.webm", "'video/missing.webm' not found in the assets folder"},
        {"video/broken.webm", "cannot decode video clip 'video/broken.webm'"},
        {"video/sound-only.webm", "it holds no video stream"},
        {"video/cut.webm", "cannot decode video clip 'video/cut.webm'"},
        {"../outside.webm", "is not a path below the assets folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        TestWorld w;
        // The first raw string ends just after an opening quote and the second begins with the
        // closing one, so the clip path lands inside a JSON string. The stream is a temporary,
        // closed at the end of the statement, so the file is complete before the load reads it.
        std::ofstream(root / "scenes" / "Screen.json")
            << R"({ "objects": [ { "name": "Wall", "children": [ { "name": "Screen", "components": [
                   { "type": "VideoPlayer", "fields": { "clip": ")"
            << c.clip << R"(" } } ] } ] } ] })";
        InstallSceneFiles(w.world(), root.string());
        std::string error;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(w.world().Scenes().LoadSceneNow("Screen", &error));
        // The error says it all: libav prints nothing of its own ("[matroska,webm @ 0x...] ...").
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_NE(error.find("Screen.json"), std::string::npos) << error;
        EXPECT_NE(error.find("object 'Wall/Screen', component 'VideoPlayer', field 'clip'"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(w.world().Find("Wall"), nullptr) << "nothing half-loaded";
    }
    fs::remove_all(root);
}

TEST(VideoPlayer, KeepsTimeWhilePlayingAndHoldsItWhilePaused) {
    TestWorld w;
    // A quarter of a second is exact in binary, so adding steps up brings no rounding: four steps
    // are 1.0 s, which at 24 frames a second is frame 24.
    w.frameTime = 0.25f;
    PlayerRig rig(w, true);
    EXPECT_TRUE(rig.player.IsPlaying());
    EXPECT_EQ(rig.prepared, 1);
    w.Step(4);
    EXPECT_NEAR(rig.player.Time(), 1.0, 1e-6);
    EXPECT_EQ(rig.player.Frame(), 24);
    rig.player.Pause();
    EXPECT_FALSE(rig.player.IsPlaying());
    EXPECT_TRUE(rig.player.IsPaused());
    w.Step(4);
    EXPECT_NEAR(rig.player.Time(), 1.0, 1e-6);
    rig.player.Play();
    EXPECT_EQ(rig.prepared, 1) << "continuing needs no new preparation";
    // Two more steps take 1.0 s to 1.5 s; had the paused steps counted, it would be 2.5 s.
    w.Step(2);
    EXPECT_NEAR(rig.player.Time(), 1.5, 1e-6);
}

TEST(VideoPlayer, AtTheEndItLoopsOrStopsOnTheLastFrame) {
    for (bool looping : {true, false}) {
        SCOPED_TRACE(looping ? "looping" : "not looping");
        TestWorld w;
        w.frameTime = 0.25f;
        PlayerRig rig(w, true);
        rig.player.isLooping = looping;
        // Nine steps pass the 2.0 s end by 0.25 s. A looping player carries that rest into the
        // next round, while the other is held at 2.0 s. Both report the end once.
        w.Step(9); // 2.25 s
        EXPECT_EQ(rig.ends, 1);
        if (looping) {
            EXPECT_TRUE(rig.player.IsPlaying());
            EXPECT_NEAR(rig.player.Time(), 0.25, 1e-6);
        } else {
            EXPECT_FALSE(rig.player.IsPlaying());
            EXPECT_NEAR(rig.player.Time(), 2.0, 1e-6);
            // The time stands at the full length, but 2.0 x 24 would be frame 48, one past the
            // last, so the frame is held at 47.
            EXPECT_EQ(rig.player.Frame(), 47);
            rig.player.Play();
            EXPECT_NEAR(rig.player.Time(), 0.0, 1e-6) << "Play after the end starts over";
        }
    }
}

TEST(VideoPlayer, StopRewindsAndUnpreparesAndANewClipStartsAfresh) {
    TestWorld w;
    // With playOnAwake off, activation neither plays nor prepares, so the count starts at 0 and
    // each later preparation comes from a call to Play.
    PlayerRig rig(w, false);
    EXPECT_FALSE(rig.player.IsPlaying());
    EXPECT_EQ(rig.prepared, 0);
    rig.player.Play();
    w.Step(36);
    rig.player.Stop();
    EXPECT_FALSE(rig.player.IsPlaying());
    EXPECT_EQ(rig.player.Time(), 0.0);
    rig.player.Play();
    EXPECT_EQ(rig.prepared, 2) << "a stopped player prepares again";

    w.Step(36);
    // Swapping the clip during playback stops the player, rewinds it and drops the preparation,
    // which is why the next Play raises the count to 3.
    rig.player.SetClip(
        VideoClip::FromDescription("other", {.length = 3.0, .frameRate = 30.0, .frameCount = 90}));
    EXPECT_FALSE(rig.player.IsPlaying());
    EXPECT_EQ(rig.player.Time(), 0.0);
    rig.player.Play();
    EXPECT_EQ(rig.prepared, 3);
    EXPECT_NEAR(rig.player.Length(), 3.0, 1e-9);

    // Here the field is cleared directly, without SetClip, so Stop is called to end the running
    // playback before Play is tried.
    rig.player.clip = nullptr;
    rig.player.Stop();
    rig.player.Play();
    EXPECT_FALSE(rig.player.IsPlaying()) << "nothing plays without a clip";
}

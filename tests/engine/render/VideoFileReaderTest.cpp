// Hostile video files: each is refused at once, with a reason, and nothing else is opened.
#include "engine/render/VideoFileReader.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace bl;
namespace fs = std::filesystem;

namespace {

std::string SourceAssets() {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    return assets ? assets : "assets";
}

/// An assets folder of this test's own, with the shipped test pattern copied in as
/// "video/clip.mkv" for playlists to point at; removed at the end.
struct VideoFolder {
    fs::path root = fs::temp_directory_path() / ("blacklight-video-reader-" + std::to_string(::getpid()));
    VideoFolder() {
        fs::remove_all(root);
        fs::create_directories(root / "video");
        fs::copy_file(fs::path(SourceAssets()) / "video" / "test-pattern.webm", root / "video" / "clip.mkv");
    }
    ~VideoFolder() { fs::remove_all(root); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(root / "video" / name, std::ios::binary) << text;
    }
};

} // namespace

TEST(VideoFileReader, RefusesPlaylistsAndScriptsWhateverTheyAreCalled) {
    VideoFolder folder;
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // A playlist whose only variant is itself: FFmpeg's playlist reader would reopen it for
        // ever, growing by gigabytes.
        {"loop.webm", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"vp8\"\nloop.webm",
         "cannot decode video clip 'video/loop.webm': its container is 'hls', not WebM"},
        // A playlist and a concatenation script that would have the game open another local file.
        {"playlist.webm", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nclip.mkv\n#EXT-X-ENDLIST\n",
         "cannot decode video clip 'video/playlist.webm': its container is 'hls', not WebM"},
        {"script.webm", "ffconcat version 1.0\nfile clip.mkv\n",
         "cannot decode video clip 'video/script.webm': its container is 'concat', not WebM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.text);
        std::string error;
        EXPECT_EQ(VideoClip::Read(std::string("video/") + c.name, (folder.root / "video" / c.name).string(), error), nullptr);
        EXPECT_EQ(error, c.expected);
    }
}

TEST(VideoFileReader, OpensOnlyRegularFiles) {
    VideoFolder folder;
    const std::string fifo = (folder.root / "video" / "pipe.webm").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe with no writer would block the open for ever; a device would never end.
    for (const std::string& file : {fifo, std::string("/dev/zero"), (folder.root / "video").string()}) {
        SCOPED_TRACE(file);
        VideoClip::Description description;
        std::string error;
        EXPECT_FALSE(video::ReadVideoFile(file, description, error));
        EXPECT_EQ(error, "it is not a regular file");
    }
}

TEST(VideoFileReader, GivesUpWhenTheOpenRunsOutOfTime) {
    const std::string file = SourceAssets() + "/video/test-pattern.webm";
    VideoClip::Description description;
    std::string error;
    ASSERT_TRUE(video::ReadVideoFile(file, description, error)) << error;
    EXPECT_EQ(description.width, 160);
    // No time at all: FFmpeg's first read already finds the deadline passed.
    EXPECT_FALSE(video::ReadVideoFile(file, description, error, {.openTime = std::chrono::milliseconds(0)}));
    EXPECT_EQ(error, "opening it took longer than 0 ms");
}

/*
 * Checks that caption files are read into ordered, timed lines, that a faulty file is refused with
 * a message naming the file and the field, and that captions are loaded along with their audio
 * clip. Parse is tested on text alone, Read on a real asset, and the last test goes through the
 * asset loader with a temporary folder. The tests that use real audio or captions find them
 * through the BLACKLIGHT_ASSETS environment variable.
 */
#include "engine/audio/CaptionTrack.h"

#include "engine/audio/AudioClip.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace bl {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

TEST(CaptionTrack, ReadsTheNarrationsLinesInOrder) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr);
    // The caption file sits beside the clip: the audio extension is replaced by ".captions.json",
    // not added to.
    EXPECT_EQ(CaptionTrack::FileNameOf("audio/intro-narration.ogg"), "audio/intro-narration.captions.json");
    std::string error;
    // The asset name and the path on disk are separate arguments.
    auto track = CaptionTrack::Read("audio/intro-narration.captions.json",
                                    (fs::path(assets) / "audio" / "intro-narration.captions.json").string(), error);
    ASSERT_NE(track, nullptr) << error;
    ASSERT_EQ(track->Captions().size(), 4u);
    EXPECT_EQ(track->Captions()[0].text, "The house was sealed after the last family vanished.");
    EXPECT_EQ(track->Captions()[3].text, "Do not look back.");
    for (std::size_t i = 0; i < track->Captions().size(); ++i) {
        EXPECT_LT(track->Captions()[i].start, track->Captions()[i].end) << i;
        if (i > 0) {
            // A line may begin at the very moment the previous one ends; the 1e-9 absorbs rounding
            // in the parsed times.
            EXPECT_GE(track->Captions()[i].start, track->Captions()[i - 1].end - 1e-9) << "one after the other";
        }
    }
}

TEST(CaptionTrack, RefusesAFaultyFileNamingTheFileAndTheField) {
    const std::string good = R"({"start": 0, "end": 1, "text": "a"})";
    struct Case {
        std::string text;
        std::string names;
    };
    // The second string is what must follow the file's name in the message. List positions count
    // from zero, so the bare 3 after one valid line is captions[1]. In the ordering case the lines
    // start at 1 and then 0, and the later entry is the one blamed. An unknown field is reported
    // even where 'captions' is missing too.
    const std::vector<Case> cases = {
        {"{", ": is not valid JSON"},
        {"[]", ": must be an object"},
        {R"({"captions": [], "speaker": 1})", ", field 'speaker': unknown field"},
        {R"({"lines": []})", ", field 'lines': unknown field"},
        {R"({})", ", field 'captions': must be a list"},
        {R"({"captions": [)" + good + R"(, 3]})", ", field 'captions[1]': must be an object"},
        {R"({"captions": [{"end": 1, "text": "a"}]})", ", field 'captions[0].start': must be a number"},
        {R"({"captions": [{"start": -1, "end": 1, "text": "a"}]})", ", field 'captions[0].start': must be a number"},
        {R"({"captions": [{"start": 0, "end": "1", "text": "a"}]})", ", field 'captions[0].end': must be a number"},
        {R"({"captions": [{"start": 2, "end": 1, "text": "a"}]})", ", field 'captions[0].end': must come after"},
        {R"({"captions": [{"start": 1, "end": 2, "text": "a"}, )" + good + "]}",
         ", field 'captions[1].start': lines must come in the order they start"},
        {R"({"captions": [{"start": 0, "end": 1, "text": ""}]})", ", field 'captions[0].text': must be the words"},
        {R"({"captions": [{"start": 0, "end": 1, "text": 5}]})", ", field 'captions[0].text': must be the words"},
        {R"({"captions": [{"start": 0, "end": 1, "text": "a", "voice": "b"}]})",
         ", field 'captions[0].voice': unknown field"},
        {std::string(20, '[') + std::string(20, ']'), ": nested deeper than 8 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        // Fresh for each case, so a message left by an earlier one can't satisfy the search below.
        std::string error;
        EXPECT_EQ(CaptionTrack::Parse("audio/x.captions.json", c.text, error), nullptr);
        // Searches instead of comparing whole strings, so a message may say more after the
        // expected part.
        EXPECT_NE(error.find("caption file 'audio/x.captions.json'" + c.names), std::string::npos) << error;
    }
    std::string error;
    std::string longLine = R"({"captions": [{"start": 0, "end": 1, "text": ")";
    // One byte over the limit, which the expected message gives as 500, so 501 bytes are refused.
    longLine.append(CaptionTrack::MaxTextBytes + 1, 'x').append(R"("}]})");
    EXPECT_EQ(CaptionTrack::Parse("audio/x.captions.json", longLine, error), nullptr);
    EXPECT_NE(error.find("field 'captions[0].text': longer than 500 bytes"), std::string::npos) << error;
    auto track = CaptionTrack::Parse("audio/x.captions.json", R"({"captions": [)" + good + "]}", error);
    ASSERT_NE(track, nullptr) << error;
    EXPECT_EQ(track->Captions().size(), 1u);
}

/// An assets folder of the test's own holding the torch's click (0.07 s) as "audio/click.wav".
struct ClickAssets {
    fs::path root;
    ClickAssets() {
        // The process id keeps test processes running side by side out of each other's folder;
        // clearing it first removes anything an earlier process with the same id left behind.
        root = fs::temp_directory_path() / ("blacklight-captions-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "audio");
        fs::copy_file(fs::path(std::getenv("BLACKLIGHT_ASSETS")) / "audio" / "torch-click.wav",
                      root / "audio" / "click.wav");
    }
    ~ClickAssets() { fs::remove_all(root); }
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before a clip is loaded.
    void WriteCaptions(const std::string& text) const { std::ofstream(root / "audio" / "click.captions.json") << text; }
};

TEST(CaptionTrack, TravelsWithItsClipAndAFaultyOneRefusesTheClip) {
    ClickAssets assets;
    struct Case {
        const char* captions; // null: no caption file
        // Read only for a case that loads with captions; refused cases leave it at 0.
        std::size_t lines;
        const char* refusal;
    };
    const Case cases[] = {
        {nullptr, 0, nullptr},
        {R"({"captions": [{"start": 0.01, "end": 0.06, "text": "[A click]"}]})", 1, nullptr},
        {R"({"captions": [{"start": 0.01, "end": 0.06}]})", 0,
         "caption file 'audio/click.captions.json', field 'captions[0].text'"},
        {R"({"captions": [{"start": 0.5, "end": 2, "text": "late"}]})", 0,
         "caption file 'audio/click.captions.json', field 'captions[0].start': starts after the end of "
         "'audio/click.wav'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions ? c.captions : "no caption file");
        // Drops the previous case's captions, so the null case really has no file. Removing a file
        // that isn't there is no error.
        fs::remove(assets.root / "audio" / "click.captions.json");
        if (c.captions)
            assets.WriteCaptions(c.captions);
        // A new world for each case, so a clip loaded by an earlier one can't be found again in
        // place of a fresh load.
        TestWorld test;
        test.world().Assets().SetFolder(assets.root.string());
        std::string error;
        auto clip = test.world().Assets().Load<AudioClip>("audio/click.wav", error);
        if (c.refusal) {
            EXPECT_EQ(clip, nullptr);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(test.world().Assets().Find<AudioClip>("audio/click.wav"), nullptr) << "nothing kept";
            continue;
        }
        ASSERT_NE(clip, nullptr) << error;
        if (!c.captions) {
            // A clip without a caption file has a null track, not an empty one, so callers must
            // check before reading lines.
            EXPECT_EQ(clip->Captions(), nullptr);
            continue;
        }
        ASSERT_NE(clip->Captions(), nullptr);
        ASSERT_EQ(clip->Captions()->Captions().size(), c.lines);
        EXPECT_EQ(clip->Captions()->Captions()[0].text, "[A click]");
    }
}

} // namespace
} // namespace bl

// Sound files whose header lies about their length: each is read to its real end, plays what
// decodes, takes memory for what it holds, and is refused (naming it) when nothing decodes.
#include "engine/audio/AudioClip.h"

#include "SoundTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace bl {
namespace {

namespace fs = std::filesystem;
using testing::SoundFolder;

std::string ShippedSound(const std::string& file) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    if (!assets)
        throw std::runtime_error("the test environment names the assets folder");
    return (fs::path(assets) / "audio" / file).string();
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

TEST(AudioClip, ReadsSoundsWhoseHeaderLiesToTheirRealEnd) {
    SoundFolder folder("lying-headers");
    struct Case {
        const char* name;
        std::string file;
        long long frames; // what really decodes
    };
    std::vector<Case> cases;

    // An encoder writing FLAC to a pipe cannot seek back to fill in the total sample count.
    testing::WriteTones(folder / "pipe.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3.0);
    testing::SetFlacTotalSamples(folder / "pipe.flac", 0);
    cases.push_back({"FLAC written to a pipe (total samples 0)", folder / "pipe.flac", 144000});

    // A header claiming 2^36 frames: sized from it, the buffer could never be allocated.
    testing::WriteTones(folder / "huge.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3.0);
    testing::SetFlacTotalSamples(folder / "huge.flac", (1ULL << 36) - 1);
    cases.push_back({"FLAC claiming 2^36 frames", folder / "huge.flac", 144000});

    // The game's own thunder, cut to 90% as a broken copy leaves it: the pages that are whole
    // still play.
    testing::WriteCut(ShippedSound("thunder.ogg"), folder / "thunder-cut.ogg", 0.9);
    int channels = 0;
    const auto decodable =
        static_cast<long long>(testing::DecodeWhole(folder / "thunder-cut.ogg", channels).size());
    ASSERT_GT(decodable, 48000) << "most of the thunder survives the cut";
    ASSERT_LT(decodable, 240000);
    cases.push_back({"the game's thunder.ogg cut to 90%", folder / "thunder-cut.ogg", decodable});

    // The game's footstep loop with its last page claiming 2^40 frames.
    fs::copy_file(ShippedSound("footsteps-loop.ogg"), folder / "footsteps-claim.ogg");
    testing::SetLastOggGranule(folder / "footsteps-claim.ogg", std::int64_t{1} << 40);
    const auto claimDecodes =
        static_cast<long long>(testing::DecodeWhole(folder / "footsteps-claim.ogg", channels).size());
    ASSERT_GE(claimDecodes, 96000);
    cases.push_back(
        {"an Ogg file whose last page claims 2^40 frames", folder / "footsteps-claim.ogg", claimDecodes});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto clip = AudioClip::Read("audio/lying.snd", c.file, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->Frequency(), 48000);
        EXPECT_EQ(static_cast<long long>(clip->FrameCount()), c.frames);
        EXPECT_NEAR(clip->Length(), static_cast<double>(c.frames) / 48000.0, 1e-4);
        EXPECT_GT(Peak(clip->Samples()), 0.1f) << "the sound plays, not silence";
    }
}

TEST(AudioClip, ReadingAFileThatClaimsAGiantLengthTakesTheMemoryOfWhatItHolds) {
    // 44 KB of FLAC claiming a billion frames: a buffer sized from the header takes 3.7 GiB.
    SoundFolder folder("giant-claim");
    testing::WriteTones(folder / "claim.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.8);
    testing::SetFlacTotalSamples(folder / "claim.flac", 1000000000);
    ASSERT_LT(fs::file_size(folder / "claim.flac"), 64u * 1024u);
    const long long before = testing::ResidentBytes();
    std::string error;
    auto clip = AudioClip::Read("audio/claim.flac", folder / "claim.flac", error);
    const long long growth = testing::ResidentBytes() - before;
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->FrameCount(), 86400u) << "1.8 s decode";
    EXPECT_LT(growth, 64LL << 20) << "resident memory grew by " << (growth >> 20) << " MiB";
}

TEST(AudioClip, RefusesASoundThatDecodesToNothingNamingIt) {
    SoundFolder folder("nothing-decodes");
    // Cut to 90%, the game's footstep loop keeps its headers but loses its only audio page.
    testing::WriteCut(ShippedSound("footsteps-loop.ogg"), folder / "footsteps-cut.ogg", 0.9);
    // A WAV header whose data chunk is empty.
    testing::WriteTones(folder / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.0);
    for (const char* file : {"footsteps-cut.ogg", "empty.wav"}) {
        SCOPED_TRACE(file);
        const std::string name = std::string("audio/") + file;
        std::string error;
        EXPECT_EQ(AudioClip::Read(name, folder / file, error), nullptr);
        EXPECT_NE(error.find("cannot decode audio clip '" + name + "'"), std::string::npos) << error;
    }
}

TEST(AudioClip, RefusesOggFilesWhoseVorbisHeadersAreCutShort) {
    // libsndfile refuses these too, but keeps the Vorbis state it set up for each one (5.8 KB):
    // the sanitizer build's leak checker fails this test if any of it is left.
    SoundFolder folder("cut-headers");
    const std::vector<char> whole = testing::ReadBytes(ShippedSound("thunder.ogg"));
    // An ID3 tag in front does not hide the Ogg file from libsndfile (version 2.3 tags use the
    // bit of 2.4's footer flag for something else; readers differ on it).
    std::vector<char> tagged = {'I', 'D', '3', 3, 0, 0x10, 0, 0, 0, 20};
    tagged.resize(tagged.size() + 20, 0);
    for (std::size_t size : {std::size_t{60}, std::size_t{100}, std::size_t{1000}, std::size_t{3000}}) {
        for (bool tag : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (tag ? " bytes after an ID3 tag" : " bytes"));
            std::vector<char> bytes = tag ? tagged : std::vector<char>();
            bytes.insert(bytes.end(), whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            testing::WriteBytes(folder / "cut.ogg", bytes);
            std::string error;
            EXPECT_EQ(AudioClip::Read("audio/cut.ogg", folder / "cut.ogg", error), nullptr);
            EXPECT_NE(error.find("cannot decode audio clip 'audio/cut.ogg'"), std::string::npos) << error;
        }
    }
}

} // namespace
} // namespace bl

/*
 * Tests the sound decoder and the Ogg probe against libsndfile's own straight decode of the same
 * files. Most inputs are tones written to a temporary folder, some then damaged on purpose; the
 * others are sounds from the folder that BLACKLIGHT_ASSETS names, so the tests using them fail
 * where it is unset. Reads and seeks must match the reference sample for sample, and lengths are
 * compared after turning frames into samples. Files that do not decode must give a null decoder
 * and an error holding the clip's name.
 */
#include "engine/audio/SoundDecoder.h"

#include "SoundTestFiles.h"
#include "engine/audio/OggVorbisProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace bl {
namespace {

namespace fs = std::filesystem;
using testing::SoundFolder;

/// Every frame the decoder reads from its position on, in blocks of `block` frames.
std::vector<float> ReadAll(SoundDecoder& decoder, std::size_t block) {
    std::vector<float> all;
    std::vector<float> buffer(block * static_cast<std::size_t>(decoder.Channels()));
    std::size_t read;
    // Only the frames just read are appended, since a short last read leaves samples of the block
    // before it in the rest of the buffer. A read of 0 ends the loop.
    while ((read = decoder.Read(buffer.data(), block)) > 0)
        all.insert(all.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(read * decoder.Channels()));
    return all;
}

// One row per encoding. `format` is libsndfile's container and encoding flags, handed to
// WriteTones as they are; mixing mono and stereo rows exposes a mix-up of frames and samples.
struct Format {
    const char* name;
    const char* file;
    int format;
    int channels;
};
const Format Formats[] = {
    {"WAV", "tones.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
    {"FLAC", "tones.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1},
    {"Ogg Vorbis", "tones.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
    {"Ogg Opus", "tones.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1},
};

TEST(SoundDecoder, ReadsInBlocksWhatTheFileHoldsAndSeeksExactly) {
    SoundFolder folder("decoder");
    for (const Format& format : Formats) {
        SCOPED_TRACE(format.name);
        testing::WriteTones(folder / format.file, format.format, 3.0, format.channels);
        int channels = 0;
        const std::vector<float> whole = testing::DecodeWhole(folder / format.file, channels);
        std::string error;
        auto decoder = SoundDecoder::Open("audio/tones", folder / format.file, error);
        ASSERT_NE(decoder, nullptr) << error;
        ASSERT_EQ(decoder->Channels(), format.channels);
        EXPECT_EQ(decoder->Frequency(), 48000);
        // The decoder counts frames while `whole` holds interleaved samples: 3 s at 48000 Hz in
        // stereo is 144000 frames and 288000 samples.
        EXPECT_EQ(decoder->DeclaredFrames() * format.channels, static_cast<long long>(whole.size()));
        EXPECT_EQ(ReadAll(*decoder, 1000), whole) << "blocks that do not divide the sound";
        EXPECT_EQ(decoder->Position() * format.channels, static_cast<long long>(whole.size()));

        // libsndfile's own seeks in Ogg land thousands of frames off in places; these must not.
        const auto frames = static_cast<long long>(whole.size()) / format.channels;
        // For 144000 frames the targets are 72000, 12345, 80000, 141000 and 0, so the seeks go
        // both backwards and forwards. The last but one leaves 3000 frames, still enough for the
        // full read of 2000.
        for (long long target : {frames / 2, 12345LL, 80000LL, frames - 3000, 0LL}) {
            SCOPED_TRACE(target);
            ASSERT_TRUE(decoder->Seek(target));
            EXPECT_EQ(decoder->Position(), target);
            std::vector<float> read(2000 * static_cast<std::size_t>(format.channels));
            const std::size_t count = decoder->Read(read.data(), 2000);
            ASSERT_EQ(count, static_cast<std::size_t>(std::min<long long>(2000, frames - target)));
            EXPECT_TRUE(std::equal(read.begin(),
                                   read.begin() + static_cast<std::ptrdiff_t>(count * format.channels),
                                   whole.begin() + target * format.channels));
        }
        EXPECT_FALSE(decoder->Seek(frames + 10)) << "past the end";
        // The loop left the decoder at frame 2000 with much still to read, so a read of 0 shows
        // that the failed seek did not leave it playing on from there.
        EXPECT_EQ(decoder->Read(std::vector<float>(16).data(), 1), 0u);
    }
}

TEST(SoundDecoder, KnowsNoLengthWhereTheHeaderGivesNone) {
    SoundFolder folder("no-length");
    testing::WriteTones(folder / "pipe.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2.0);
    // WriteTones can seek back in its file, so the header holds the true count until this clears
    // it.
    testing::SetFlacTotalSamples(folder / "pipe.flac", 0);
    std::string error;
    auto decoder = SoundDecoder::Open("audio/pipe.flac", folder / "pipe.flac", error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->DeclaredFrames(), SoundDecoder::UnknownFrames);
    EXPECT_EQ(ReadAll(*decoder, 4096).size(), 96000u) << "it still reads to the end";
}

TEST(SoundDecoder, RefusesWhatIsNoSoundNamingIt) {
    SoundFolder folder("no-sound");
    testing::WriteBytes(folder / "text.wav", {'R', 'I', 'F', 'F', ' ', 'n', 'o'});
    // libsndfile would read any bytes as headerless µ-law for these extensions.
    const std::vector<char> text(4000, '[');
    testing::WriteBytes(folder / "notes.au", text);
    testing::WriteBytes(folder / "notes.snd", text);
    // A Vorbis identification header (as its first page holds it) and then nothing.
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr);
    const std::vector<char> thunder =
        testing::ReadBytes((fs::path(assets) / "audio" / "thunder.ogg").string());
    // 58 bytes are exactly that page: 27 of fixed page header, 1 of segment table and the 30-byte
    // identification packet.
    testing::WriteBytes(folder / "headers.ogg", std::vector<char>(thunder.begin(), thunder.begin() + 58));
    // "missing.flac" is never written, so a file that cannot be opened must give the same form of
    // message as one that does not decode.
    for (const char* file : {"text.wav", "notes.au", "notes.snd", "headers.ogg", "missing.flac"}) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_EQ(SoundDecoder::Open(std::string("audio/") + file, folder / file, error), nullptr);
        EXPECT_NE(error.find(std::string("cannot decode audio clip 'audio/") + file + "'"), std::string::npos)
            << error;
    }
}

TEST(OggVorbisProbe, ReadsTheShapeAndLengthOfEveryShippedOggFileAsDecodingFindsThem) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr);
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(assets) / "audio")) {
        if (entry.path().extension() != ".ogg")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        OggVorbisProbe probe;
        std::string reason;
        ASSERT_TRUE(ProbeOggVorbis(entry.path().string(), probe, reason)) << reason;
        int channels = 0;
        const std::vector<float> whole = testing::DecodeWhole(entry.path().string(), channels);
        EXPECT_TRUE(probe.vorbis);
        EXPECT_EQ(probe.channels, channels);
        EXPECT_EQ(probe.frequency, 48000);
        EXPECT_EQ(probe.frames * channels, static_cast<long long>(whole.size()));
        ++checked;
    }
    // Without this the test would pass on a folder that holds no Ogg files at all.
    EXPECT_GT(checked, 10);
}

TEST(OggVorbisProbe, LeavesTheLengthUnknownWhereTheFileDoesNotEndItsStream) {
    SoundFolder folder("probe");
    testing::WriteTones(folder / "tones.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 5.0);
    testing::WriteCut(folder / "tones.ogg", folder / "cut.ogg", 0.8);
    testing::WriteTones(folder / "tones.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
    struct Case {
        const char* file;
        bool vorbis;
        long long frames;
    };
    // The cut drops the last fifth of the bytes and the stream's end with it, so the length
    // becomes -1 while the file still counts as Vorbis. For the WAV the probe succeeds too: "not
    // Vorbis" is an answer, not an error.
    for (Case c :
         {Case{"tones.ogg", true, 240000}, Case{"cut.ogg", true, -1}, Case{"tones.wav", false, -1}}) {
        SCOPED_TRACE(c.file);
        OggVorbisProbe probe;
        std::string reason;
        ASSERT_TRUE(ProbeOggVorbis(folder / c.file, probe, reason)) << reason;
        EXPECT_EQ(probe.vorbis, c.vorbis);
        EXPECT_EQ(probe.frames, c.frames);
    }
}

} // namespace
} // namespace bl

#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace bl {

/// Reads one sound file (WAV, FLAC, Ogg Vorbis, Ogg Opus, through libsndfile) in blocks of
/// interleaved float frames. A header's frame count is only a claim: reads run to where the data
/// really ends, and nothing is sized from the header. Seeks land exactly on the frame asked for
/// (in Ogg files by decoding from the start, since libsndfile's own seeks there come out up to a
/// few thousand frames wrong). Used by one thread at a time.
class SoundDecoder {
public:
    /// DeclaredFrames() of a header that gives no length (a FLAC file written to a pipe, a cut
    /// Ogg file).
    static constexpr long long UnknownFrames = -1;
    /// Most channels a sound may have.
    static constexpr int MaxChannels = 64;
    /// Highest sample rate accepted, frames per second (libsndfile's own limit).
    static constexpr int MaxFrequency = 655350;

    /// Opens `file` at its first frame; `name` names the sound in messages. Null with a reason
    /// that names it when libsndfile reads no sound from the file or its header is impossible.
    static std::unique_ptr<SoundDecoder> Open(const std::string& name, const std::string& file,
                                              std::string& error);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    int Channels() const { return channels_; }
    /// Sample frames per second.
    int Frequency() const { return frequency_; }
    /// The frame count the header announces, or UnknownFrames.
    long long DeclaredFrames() const { return declaredFrames_; }
    /// The frame the next Read starts at.
    long long Position() const { return position_; }
    /// Whether the file is an Ogg stream (Vorbis, Opus), whose length libsndfile reads from its
    /// last page.
    bool IsOgg() const { return seeksByReading_; }

    /// Reads up to `frames` frames into `out` (room for frames × Channels() floats). Returns the
    /// frames read: fewer only at the end of the data (or where it stops decoding).
    std::size_t Read(float* out, std::size_t frames);
    /// Moves to `frame`. False when the data ends before it; the position is then its end.
    bool Seek(long long frame);

private:
    SoundDecoder() = default;
    bool Reopen();
    bool Rewind();

    std::string name_;
    std::string file_;
    void* sound_ = nullptr;
    int channels_ = 0;
    int frequency_ = 0;
    long long declaredFrames_ = UnknownFrames;
    long long position_ = 0;
    /// Seeks decode from the start instead of asking libsndfile.
    bool seeksByReading_ = false;
    /// Frames decoded and dropped while seeking by reading.
    std::vector<float> skipped_;
};

} // namespace bl

#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bl {

class CaptionTrack;
class SoundDecoder;

/// An immutable sound: its length, channels and sample rate, and either its decoded samples
/// (interleaved floats in -1..1) or, for a long sound, the file it is streamed from as it plays.
/// Clips read from files are read once and shared by every source that names the same file.
///
/// A short clip read from a file knows its length at once but may decode its samples later:
/// the first Samples() call decodes them (or waits for the decode worker that is already at it),
/// once; Resident() tells whether that has happened.
class AudioClip {
public:
    /// Sounds longer than this, by the file's own length, are streamed as they play instead of
    /// decoded whole (music, narration, ambience); shorter ones stay decoded in memory.
    static constexpr double StreamAboveSeconds = 10.0;
    /// Shorter sounds whose samples would take more than this many bytes are streamed too.
    static constexpr std::size_t MaxDecodedBytes = std::size_t{16} << 20;

    /// Reads a sound file (WAV, Ogg Vorbis, FLAC): the loader of sound clips in a world's asset
    /// cache, through which scenes and components load them (World::Assets().Load<AudioClip>).
    /// `name` is the clip's path below the assets folder. Only the header is trusted for the
    /// length once the file holds a frame at its announced end; otherwise the file is read to
    /// its real end. Null with a reason naming the clip in `error` when the file is no sound or
    /// decodes to nothing.
    static std::shared_ptr<const AudioClip> Read(const std::string& name, const std::string& file, std::string& error);
    /// Read with another streaming threshold, in seconds of sound.
    static std::shared_ptr<const AudioClip> Read(const std::string& name, const std::string& file,
                                                 std::string& error, double streamAboveSeconds);
    /// A clip made from samples (tests, generated sounds). `interleaved` holds `channels` samples
    /// per frame; `frequency` is in samples per second per channel.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                        std::vector<float> interleaved);

    /// A decoded clip.
    AudioClip(std::string path, int frequency, int channels, std::vector<float> interleaved);
    /// A clip of `frames` frames in `file`: streamed, or decoded at its first Samples() call.
    AudioClip(std::string path, std::string file, int frequency, int channels, std::size_t frames,
              bool streamed);
    ~AudioClip();

    /// The path below the assets folder (or the name given to FromSamples).
    const std::string& Path() const { return path_; }
    /// Length at pitch 1, seconds.
    float Length() const { return length_; }
    int Channels() const { return channels_; }
    /// Sample frames per second.
    int Frequency() const { return frequency_; }
    /// Number of sample frames (samples per channel).
    std::size_t FrameCount() const { return frames_; }
    /// Whether the clip plays from its file as it plays (it holds no samples).
    bool Streamed() const { return streamed_; }
    /// Whether the samples are in memory already (always, for a clip made from samples).
    bool Resident() const { return resident_.load(std::memory_order_acquire); }
    /// The decoded samples, decoding them first if that has not happened yet (on this thread,
    /// or waiting for another one that is at it). Empty for a streamed clip. Where the file
    /// decodes to less than the clip's length, the rest is silence.
    const std::vector<float>& Samples() const;
    /// A decoder of the clip's file at its first frame (each streamed voice reads its own);
    /// null with the reason when the file no longer opens, and for clips made from samples.
    std::unique_ptr<SoundDecoder> OpenDecoder(std::string& error) const;
    /// What the clip says, line by line, when it has a caption file beside it; else null.
    const CaptionTrack* Captions() const { return captions_.get(); }
    /// Gives the clip its captions; only while it is being loaded, before anyone shares it.
    void AttachCaptions(std::shared_ptr<const CaptionTrack> captions) { captions_ = std::move(captions); }

private:
    std::string path_;
    std::string file_;
    int frequency_ = 0;
    int channels_ = 0;
    std::size_t frames_ = 0;
    float length_ = 0;
    bool streamed_ = false;
    std::shared_ptr<const CaptionTrack> captions_;
    mutable std::mutex decoding_;
    mutable std::atomic<bool> resident_{false};
    mutable std::vector<float> samples_;
};

} // namespace bl

#pragma once
#include <memory>
#include <string>
#include <vector>

namespace bl {

/// An immutable decoded sound: interleaved float samples in -1..1 at one sample rate. Clips read
/// from files are decoded once and shared by every source that names the same file.
class AudioClip {
public:
    /// The clip of a sound file below the assets folder ("audio/click.wav"; WAV, Ogg Vorbis, FLAC),
    /// decoded on first use and cached by its normalised path. Null with a reason in `error` when
    /// the path leaves the assets folder, the file is missing or it cannot be decoded.
    static std::shared_ptr<const AudioClip> Load(const std::string& path, std::string& error);
    /// A clip made from samples (tests, generated sounds). `interleaved` holds `channels` samples
    /// per frame; `frequency` is in samples per second per channel.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                        std::vector<float> interleaved);
    /// Forgets every cached file clip (clips still held by sources stay alive).
    static void ClearCache();

    AudioClip(std::string path, int frequency, int channels, std::vector<float> interleaved);

    /// The path below the assets folder (or the name given to FromSamples).
    const std::string& Path() const { return path_; }
    /// Length at pitch 1, seconds.
    float Length() const { return length_; }
    int Channels() const { return channels_; }
    /// Sample frames per second.
    int Frequency() const { return frequency_; }
    /// Number of sample frames (samples per channel).
    std::size_t FrameCount() const { return channels_ > 0 ? samples_.size() / channels_ : 0; }
    const std::vector<float>& Samples() const { return samples_; }

private:
    std::string path_;
    int frequency_ = 0;
    int channels_ = 0;
    float length_ = 0;
    std::vector<float> samples_;
};

} // namespace bl

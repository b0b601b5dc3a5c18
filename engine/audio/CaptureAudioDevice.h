#pragma once
#include "engine/audio/AudioDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace bl {

class OpenAlMixer;

/// Mixes the world's audio through OpenAL Soft's loopback device at game-time pace and writes
/// it as a stereo 16-bit WAV file. Each frame renders exactly deltaTime × frequency sample frames
/// (the fractions carried to the next frame), so the file's length is the run's game time and the
/// same run writes the same bytes. No sound card is needed. The file is complete once the device
/// is destroyed.
class CaptureAudioDevice final : public AudioDevice {
public:
    struct Options {
        /// The WAV file to write; empty to write none.
        std::string path;
        /// = 48000. Sample frames per second of the mix.
        int frequency = 48000;
        /// = false. Also keeps the mix in memory (Mix()) for tests; that grows every frame.
        bool keepInMemory = false;
    };

    /// Opens the loopback mixer and the file. Null with a reason when OpenAL Soft lacks the
    /// loopback extension, the format is refused, or the file cannot be written.
    static std::unique_ptr<CaptureAudioDevice> Open(const Options& options, std::string& error);
    ~CaptureAudioDevice() override;

    const char* Name() const override { return "capture"; }
    void Render(const AudioSystem& world, float deltaTime) override;

    /// Completes the file (its header) and closes it; later frames are mixed but not written.
    /// False with a reason naming the file when any write or the close failed: the file then
    /// holds less than the run. True when there is no file. Called again, it repeats the result.
    bool Finish(std::string& error);

    /// The interleaved stereo mix so far (left, right, ...), when kept in memory.
    const std::vector<float>& Mix() const { return memory_; }
    /// Sample frames rendered so far.
    long long FramesRendered() const { return framesRendered_; }
    int Frequency() const { return frequency_; }
    /// The mixer (for tests that ask OpenAL what it plays).
    const OpenAlMixer& Mixer() const { return *mixer_; }

private:
    CaptureAudioDevice() = default;
    void RenderFrames(int frames);

    void* device_ = nullptr;
    void* file_ = nullptr;
    std::string path_;
    /// Why the file could not be written; empty while every write succeeded.
    std::string writeError_;
    std::unique_ptr<OpenAlMixer> mixer_;
    int frequency_ = 48000;
    bool keepInMemory_ = false;
    double pendingFrames_ = 0;
    long long framesRendered_ = 0;
    std::vector<float> chunk_;
    std::vector<float> memory_;
};

} // namespace bl

#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace bl {

class AudioClip;
class SoundDecoder;

/// The blocks a streamed voice plays next, decoded from its clip's file ahead of the play
/// position: a ring of BlockCount blocks that one producer fills (the decode worker, or the
/// capture mixer itself at game-time pace) and one consumer takes in order; the two may be
/// different threads. The blocks run from the start frame to the clip's end (and on from its
/// start again while looping) and hold exactly the frames the decoded clip would: a file that
/// decodes to less than its clip's length is padded with silence, so streamed and decoded play
/// stay in step. Sounds of more than two channels are folded to mono, as OpenAL places only
/// mono and stereo. The ring is allocated once, when the stream is made.
class AudioStream {
public:
    /// Sample frames per block.
    static constexpr std::size_t BlockFrames = 4096;
    /// Blocks decoded ahead at most.
    static constexpr std::size_t BlockCount = 4;

    struct Block {
        const float* samples = nullptr;
        std::size_t frames = 0;
    };

    /// A stream of `clip` (a streamed clip) from `startFrame`; the decoder opens at the first Fill.
    AudioStream(std::shared_ptr<const AudioClip> clip, long long startFrame, bool loop);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    /// Producer: decodes the next block when the ring has room. False when it did nothing (the
    /// ring is full, the stream has ended or was cancelled).
    bool Fill();

    /// Consumer: the oldest decoded block not yet taken; false when none is ready.
    bool Front(Block& block) const;
    /// Consumer: takes the block Front gave.
    void Pop();
    /// Whether the last block has been decoded (a looping stream never ends).
    bool Ended() const { return ended_.load(std::memory_order_acquire); }
    /// Whether the last block has been decoded and taken.
    bool Drained() const;

    /// Whether the stream starts over at the clip's end; may change while it plays.
    void SetLooping(bool loop) { loop_.store(loop, std::memory_order_relaxed); }
    /// The consumer is gone: the producer stops and drops the stream.
    void Cancel() { cancelled_.store(true, std::memory_order_release); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }

    /// Channels of the blocks: 1 or 2.
    int Channels() const { return channels_; }
    /// Sample frames per second.
    int Frequency() const;
    const AudioClip& Clip() const { return *clip_; }
    /// Why the file did not open (silence plays instead); empty when it did. Read it on the
    /// consumer's side only once Front has given a block.
    const std::string& Error() const { return error_; }

private:
    float* BlockData(std::size_t index) {
        return blocks_.data() + index * BlockFrames * static_cast<std::size_t>(channels_);
    }
    /// Decodes `frames` frames at the decoder's position into `out` (silence where it has none).
    void Decode(float* out, std::size_t frames);

    std::shared_ptr<const AudioClip> clip_;
    int channels_ = 1;
    long long frames_ = 0;
    // Producer side.
    std::unique_ptr<SoundDecoder> decoder_;
    bool opened_ = false;
    long long position_ = 0;
    std::vector<float> wide_;   // one block of a sound of more than two channels, before folding
    std::vector<float> period_; // the whole of a clip no longer than a block
    std::string error_;
    // Shared.
    std::vector<float> blocks_;
    std::array<std::size_t, BlockCount> blockFrames_{};
    std::atomic<std::size_t> produced_{0};
    std::atomic<std::size_t> consumed_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> loop_{false};
    std::atomic<bool> cancelled_{false};
};

} // namespace bl

/*
 * Decodes a clip block by block into a ring that one producer and one consumer share without
 * locks. Fill opens the decoder on its first call, writes the next block and publishes it by
 * raising produced_; Front shows the oldest block, and Pop gives its place back by raising
 * consumed_. Both counters only grow, and a block's place in the ring is its counter modulo
 * BlockCount.
 */
#include "engine/audio/AudioStream.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundDecoder.h"

#include <algorithm>

namespace bl {

AudioStream::AudioStream(std::shared_ptr<const AudioClip> clip, long long startFrame, bool loop)
    : clip_(std::move(clip)) {
    channels_ = clip_->Channels() == 2 ? 2 : 1;
    frames_ = static_cast<long long>(clip_->FrameCount());
    position_ = std::clamp<long long>(startFrame, 0, frames_);
    loop_.store(loop, std::memory_order_relaxed);
    blocks_.resize(BlockCount * BlockFrames * static_cast<std::size_t>(channels_));
    if (clip_->Channels() > 2)
        wide_.resize(BlockFrames * static_cast<std::size_t>(clip_->Channels()));
    if (frames_ <= static_cast<long long>(BlockFrames))
        period_.resize(static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_));
}

AudioStream::~AudioStream() = default;

int AudioStream::Frequency() const {
    return clip_->Frequency();
}

void AudioStream::Decode(float* out, std::size_t frames) {
    const int channels = clip_->Channels();
    std::size_t got = 0;
    if (decoder_) {
        if (channels <= 2) {
            got = decoder_->Read(out, frames);
        } else {
            got = decoder_->Read(wide_.data(), frames);
            // The same fold as a decoded clip's upload, so both sound the same.
            for (std::size_t frame = 0; frame < got; ++frame) {
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += wide_[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
                out[frame] = sum / static_cast<float>(channels);
            }
        }
        if (got < frames)
            decoder_.reset(); // the data ended early: silence for the rest of the clip
    }
    // Asked for 4096 stereo frames and given 1000, this zeroes floats 2000 to 8191; with no
    // decoder it zeroes the whole range.
    std::fill(out + got * static_cast<std::size_t>(channels_),
              out + frames * static_cast<std::size_t>(channels_), 0.0f);
}

bool AudioStream::Fill() {
    if (Cancelled() || Ended())
        return false;
    // Only the producer writes produced_, so a relaxed read is enough. The acquire on consumed_
    // pairs with the release in Pop: the consumer has finished with a block before it is
    // overwritten.
    const std::size_t produced = produced_.load(std::memory_order_relaxed);
    if (produced - consumed_.load(std::memory_order_acquire) >= BlockCount)
        return false;
    if (!opened_) {
        opened_ = true;
        decoder_ = clip_->OpenDecoder(error_);
        if (!period_.empty()) {
            // A clip no longer than a block is decoded whole, once: a loop of it would otherwise
            // seek the file many times a block.
            Decode(period_.data(), period_.size() / static_cast<std::size_t>(channels_));
            decoder_.reset();
        } else if (decoder_ && !decoder_->Seek(position_)) {
            decoder_.reset();
        }
    }
    float* block = BlockData(produced % BlockCount);
    std::size_t filled = 0;
    // A block can span several passes: a looping clip of 1000 frames, begun at 0, fills it with
    // four whole passes and 96 frames of a fifth.
    while (filled < BlockFrames) {
        if (position_ >= frames_) {
            // Without the zero test, a looping clip with no frames would spin here for ever.
            if (!loop_.load(std::memory_order_relaxed) || frames_ == 0)
                break;
            // Start over: the block goes on with the clip's first frames, as a looping buffer
            // reads them. A file that ended early plays what it has again, as the decoded
            // clip's samples would.
            if (period_.empty()) {
                // error_ stays as the first Fill left it, because the consumer may be reading it
                // by now.
                std::string ignored;
                if (!decoder_)
                    decoder_ = clip_->OpenDecoder(ignored);
                else if (!decoder_->Seek(0))
                    decoder_.reset();
            }
            position_ = 0;
        }
        const auto count = static_cast<std::size_t>(
            std::min<long long>(static_cast<long long>(BlockFrames - filled), frames_ - position_));
        float* out = block + filled * static_cast<std::size_t>(channels_);
        if (period_.empty())
            Decode(out, count);
        else
            std::copy_n(period_.data() + position_ * channels_, count * static_cast<std::size_t>(channels_),
                        out);
        filled += count;
        position_ += static_cast<long long>(count);
    }
    const bool last = position_ >= frames_ && !loop_.load(std::memory_order_relaxed);
    if (filled > 0) {
        blockFrames_[produced % BlockCount] = filled;
        // The release publishes the samples and the frame count written above; storing it earlier
        // would let Front hand out a half-written block.
        produced_.store(produced + 1, std::memory_order_release);
    }
    // Stored after produced_, so a consumer that sees the end also sees the last block. The end
    // can come without a new block, when looping is switched off after a block that stopped
    // exactly at the clip's end.
    if (last)
        ended_.store(true, std::memory_order_release);
    return filled > 0;
}

bool AudioStream::Front(Block& block) const {
    const std::size_t consumed = consumed_.load(std::memory_order_relaxed);
    if (consumed == produced_.load(std::memory_order_acquire))
        return false;
    const std::size_t index = consumed % BlockCount;
    // This points into the ring and holds good only until Pop, after which Fill may write there.
    block.samples = blocks_.data() + index * BlockFrames * static_cast<std::size_t>(channels_);
    block.frames = blockFrames_[index];
    return true;
}

void AudioStream::Pop() {
    const std::size_t consumed = consumed_.load(std::memory_order_relaxed);
    if (consumed != produced_.load(std::memory_order_acquire))
        consumed_.store(consumed + 1, std::memory_order_release);
}

// The end is tested before the counters are compared; the other way round, a last block published
// in between could be missed.
bool AudioStream::Drained() const {
    return Ended() && consumed_.load(std::memory_order_acquire) == produced_.load(std::memory_order_acquire);
}

} // namespace bl

#include "engine/audio/AudioDecodeWorker.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioStream.h"

#include <algorithm>
#include <chrono>

namespace bl {
namespace {

/// How often the thread looks at its streams when nobody wakes it: well within the time one
/// ring lasts (four blocks of 4096 frames are 0.34 s at 48 kHz).
constexpr auto PollInterval = std::chrono::milliseconds(20);

} // namespace

AudioDecodeWorker::AudioDecodeWorker() : thread_([this] { Run(); }) {}

AudioDecodeWorker::~AudioDecodeWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void AudioDecodeWorker::DecodeAhead(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->Streamed() || clip->Resident())
        return;
    {
        std::lock_guard lock(mutex_);
        clips_.push_back(clip);
    }
    wake_.notify_one();
}

void AudioDecodeWorker::Add(std::shared_ptr<AudioStream> stream) {
    if (!stream)
        return;
    {
        std::lock_guard lock(mutex_);
        added_.push_back(std::move(stream));
    }
    wake_.notify_one();
}

void AudioDecodeWorker::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void AudioDecodeWorker::Run() {
    std::vector<std::shared_ptr<AudioStream>> streams;
    for (;;) {
        std::shared_ptr<const AudioClip> clip;
        {
            // The lock only guards the hand-over lists: decoding runs outside it, so the frame
            // thread never waits for a decode.
            std::unique_lock lock(mutex_);
            if (stopping_)
                return;
            for (std::shared_ptr<AudioStream>& stream : added_)
                streams.push_back(std::move(stream));
            added_.clear();
            while (!clip && !clips_.empty()) {
                clip = clips_.front().lock();
                clips_.erase(clips_.begin());
            }
            woken_ = false;
        }
        bool worked = false;
        for (const std::shared_ptr<AudioStream>& stream : streams)
            while (stream->Fill())
                worked = true;
        std::erase_if(streams, [](const std::shared_ptr<AudioStream>& stream) {
            return stream->Cancelled() || stream->Ended();
        });
        if (clip) {
            clip->Samples();
            worked = true;
        }
        if (worked)
            continue;
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, PollInterval,
                       [this] { return stopping_ || woken_ || !added_.empty() || !clips_.empty(); });
    }
}

} // namespace bl

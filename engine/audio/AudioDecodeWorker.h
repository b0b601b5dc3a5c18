#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bl {

class AudioClip;
class AudioStream;

/// A thread that decodes sound off the frame path for a world that plays to an output device in
/// real time: the blocks each streamed voice plays next (first, so that no voice runs dry), and
/// the samples of short clips soon after they load, so that their first play finds them decoded.
/// The frame thread only hands work over and takes decoded blocks; it never waits for a decode
/// or for the disk. The thread stops when the worker is destroyed.
class AudioDecodeWorker {
public:
    AudioDecodeWorker();
    ~AudioDecodeWorker();
    AudioDecodeWorker(const AudioDecodeWorker&) = delete;
    AudioDecodeWorker& operator=(const AudioDecodeWorker&) = delete;

    /// Decodes `clip`'s samples soon (a clip dropped by then is skipped).
    void DecodeAhead(const std::shared_ptr<const AudioClip>& clip);
    /// Keeps `stream`'s ring filled until it ends or is cancelled.
    void Add(std::shared_ptr<AudioStream> stream);
    /// A stream has room again: fill it now rather than at the next poll.
    void Wake();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::weak_ptr<const AudioClip>> clips_;
    std::vector<std::shared_ptr<AudioStream>> added_;
    bool woken_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace bl

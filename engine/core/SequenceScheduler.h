#pragma once
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

#include <vector>

namespace bl {

/// Runs the world's timed sequences. Starting runs the first step at once; the frame loop calls
/// ResumeDue once per frame. Stopping a sequence from inside itself (or from a sequence it
/// started) is safe: the frame is destroyed once it has suspended.
class SequenceScheduler {
public:
    SequenceScheduler();
    ~SequenceScheduler();

    SequenceHandle Start(Component& owner, Sequence sequence);
    void Stop(SequenceHandle handle);
    void StopAllOwnedBy(ObjectId owner);
    bool IsRunning(SequenceHandle handle) const;

    /// The frame and game time that waits started now are measured from.
    void SetClock(std::uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }
    /// Resumes every sequence whose wait has ended at this frame and game time.
    void ResumeDue(std::uint64_t frame, double time);
    std::size_t RunningCount() const { return active_.size(); }

    /// The live scheduler with that serial number, or nullptr.
    static SequenceScheduler* WithSerial(std::uint32_t serial);
    /// Unique among all schedulers a process makes; handles carry it.
    std::uint32_t Serial() const { return serial_; }

private:
    friend struct Sequence::promise_type;
    enum class Wait { None, Frame, Time, Other };
    struct Slot {
        std::coroutine_handle<Sequence::promise_type> coroutine;
        std::uint32_t generation = 1;
        ObjectId owner;
        Wait wait = Wait::None;
        std::uint64_t frame = 0;
        double until = 0;
        SequenceHandle other;
        bool inUse = false;
        bool running = false;
        bool stopRequested = false;
    };

    void Resume(std::uint32_t index);
    void Release(std::uint32_t index);

    std::uint32_t serial_ = 0;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> active_;
    std::uint64_t frame_ = 0;
    double time_ = 0;
    /// Sequences ended so far; tells a resumption pass whether waits on others may have ended.
    std::uint64_t releases_ = 0;
    /// active_ holds zeroed entries of released sequences.
    bool activeHoles_ = false;
};

} // namespace bl

#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>

namespace bl {

class Component;
class SequenceScheduler;

/// Handle of a timed sequence. Reads as not running once the sequence has finished or stopped.
/// It names the scheduler (the world) that runs it, so it never matches another world's sequence.
struct SequenceHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    /// Serial number of the scheduler that started it (0 for none).
    std::uint32_t scheduler = 0;

    /// True while the sequence has neither finished nor been stopped.
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const SequenceHandle&) const = default;
};

/// Waits until the next frame's sequence resumption.
struct NextFrame {};

/// Waits `seconds` of game time; ends on the first frame at or after that time (never the frame
/// the wait began in).
struct WaitSeconds {
    double seconds;
};
inline WaitSeconds Seconds(double seconds) {
    return WaitSeconds{seconds};
}

/// A timed sequence: a C++20 coroutine owned by a component. Write it as a member function
/// returning Sequence and start it with Component::StartSequence; it may co_await NextFrame{},
/// Seconds(t) or the handle of another sequence (resuming in the frame that sequence ends, or at
/// once when it is not running).
class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::uint32_t slot = 0;
        /// The scheduler that runs this sequence, set when it is started.
        SequenceScheduler* scheduler = nullptr;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitSeconds wait);
        Awaiter await_transform(SequenceHandle other);
    };

    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        if (handle_)
            handle_.destroy();
    }
    /// Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Sequence(Handle handle) : handle_(handle) {}
    Handle handle_;
};

} // namespace bl

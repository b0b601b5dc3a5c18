#pragma once
#include "engine/input/InputControl.h"

#include <array>
#include <cstdio>
#include <string>

namespace bl {

class InputSystem;

/// Writes what drives the player, whatever the input source (the desktop simulator, a headset),
/// as a replay file that LoadReplay plays back: at each input step, one line per pose or control
/// that changed since the last line written for it, at the frame's game time. A press and release
/// that came and went within one frame are written as two lines of the same time, which a replay
/// plays as that press. Every line is written whole and flushed at the end of each frame's lines,
/// so a file cut off by the program's end (a closed window, Ctrl-C) still ends on a whole line.
/// Steady-state frames allocate nothing.
class ReplayRecorder {
public:
    ReplayRecorder() = default;
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// Creates (or empties) the file; false with the system's reason in `error`.
    bool Open(const std::string& path, std::string& error);
    /// Writes the changes of this frame's input snapshot at game time `time`.
    void Record(double time, const InputSystem& input);
    /// Flushes and closes; false with a reason naming the file when a write failed at any time.
    bool Close(std::string& error);
    /// Whether a file is open.
    bool IsOpen() const { return file_ != nullptr; }
    /// Lines written so far.
    std::size_t LinesWritten() const { return lines_; }

private:
    void WritePose(double time, InputDevice device, const TrackedPose& pose);
    void WriteControl(double time, InputDevice hand, InputControl control, Vector2 value);
    void Write(const char* line, int length);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string writeError_;
    std::size_t lines_ = 0;
    bool started_ = false;
    std::array<TrackedPose, InputDeviceCount> poses_{};
    std::array<std::array<Vector2, InputControlCount>, InputDeviceCount> controls_{};
};

} // namespace bl

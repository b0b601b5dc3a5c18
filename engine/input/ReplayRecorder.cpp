/*
 * Turns the state an InputSystem reports into replay text, one JSON line per change. After a
 * successful Open, Record is called with the time and compares each tracked pose and each control
 * with the value last written, held in poses_ and controls_, and writes those that differ. The
 * lines pass through Write, which keeps the first failure, and Close reports it. Without an open
 * file, Record does nothing.
 */
#include "engine/input/ReplayRecorder.h"

#include "engine/input/InputSystem.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace bl {
namespace {

/// A control counts as pressed from this value on, as the replay reads it.
constexpr float PressedAt = 0.5f;
/// Changes smaller than this are not written: a still hand or a resting trigger writes nothing.
constexpr float PositionEpsilon = 1e-6f;
constexpr float ValueEpsilon = 1e-5f;

// Every device but the left hand comes out as "right", so the head must be handled before this is
// called, as WritePose does.
const char* HandName(InputDevice hand) {
    return hand == InputDevice::LeftHand ? "left" : "right";
}

/// Euler angles in the replay's convention, written so that reading them back gives the same
/// rotation to a float's precision.
Vector3 Angles(const Quaternion& rotation) {
    return math::EulerAngles(rotation);
}

} // namespace

ReplayRecorder::~ReplayRecorder() {
    // A destructor has nobody to tell, so a caller that wants to know of a failed write must call
    // Close itself.
    std::string ignored;
    Close(ignored);
}

bool ReplayRecorder::Open(const std::string& path, std::string& error) {
    std::string ignored;
    Close(ignored);
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the recording '" + path + "': " + std::strerror(errno);
        return false;
    }
    path_ = path;
    writeError_.clear();
    lines_ = 0;
    // Makes the next Record write every tracked pose and every control whatever the last values
    // were, so the replay starts from a full state.
    started_ = false;
    return true;
}

void ReplayRecorder::Write(const char* line, int length) {
    // After one failure nothing more is written, so writeError_ keeps the first reason. A negative
    // length is a failed snprintf.
    if (!file_ || !writeError_.empty() || length <= 0)
        return;
    if (std::fwrite(line, 1, static_cast<std::size_t>(length), file_) != static_cast<std::size_t>(length))
        writeError_ = std::strerror(errno);
    else
        ++lines_;
}

void ReplayRecorder::WritePose(double time, InputDevice device, const TrackedPose& pose) {
    // Write takes as many bytes as snprintf reports, so the buffer must hold the longest line.
    // Nine digits restore a float exactly, and seventeen a double.
    char line[256];
    const Vector3 angles = Angles(pose.rotation);
    const Vector3& p = pose.position;
    int length = 0;
    if (device == InputDevice::Head)
        length =
            std::snprintf(line, sizeof line,
                          "{\"t\": %.17g, \"head\": {\"position\": [%.9g, %.9g, %.9g], \"rotation\": [%.9g, "
                          "%.9g, %.9g]}}\n",
                          time, p.x, p.y, p.z, angles.x, angles.y, angles.z);
    else
        length =
            std::snprintf(line, sizeof line,
                          "{\"t\": %.17g, \"hand\": \"%s\", \"position\": [%.9g, %.9g, %.9g], \"rotation\": "
                          "[%.9g, %.9g, %.9g]}\n",
                          time, HandName(device), p.x, p.y, p.z, angles.x, angles.y, angles.z);
    Write(line, length);
}

void ReplayRecorder::WriteControl(double time, InputDevice hand, InputControl control, Vector2 value) {
    char line[192];
    int length = 0;
    if (control == InputControl::Thumbstick)
        length = std::snprintf(
            line, sizeof line,
            "{\"t\": %.17g, \"hand\": \"%s\", \"control\": \"thumbstick\", \"value\": [%.9g, %.9g]}\n", time,
            HandName(hand), value.x, value.y);
    else
        length = std::snprintf(line, sizeof line,
                               "{\"t\": %.17g, \"hand\": \"%s\", \"control\": \"%s\", \"value\": %.9g}\n",
                               time, HandName(hand), ToString(control), value.x);
    Write(line, length);
    // Record reads this back within the same frame to see what a pulse left behind.
    controls_[static_cast<int>(hand)][static_cast<int>(control)] = value;
}

void ReplayRecorder::Record(double time, const InputSystem& input) {
    if (!file_)
        return;
    for (int device = 0; device < InputDeviceCount; ++device) {
        const auto which = static_cast<InputDevice>(device);
        const TrackedPose& pose = input.Pose(which);
        TrackedPose& last = poses_[device];
        // A pose nobody reports (a controller switched off) keeps its last value in a replay.
        if (!pose.isTracked)
            continue;
        // The comparison is with the last pose written, not the last frame, so slow drift adds up
        // until it is written. The dot product is taken without its sign because q and -q are the
        // same rotation; the limit is roughly a twentieth of a degree.
        const bool moved = !started_ || !last.isTracked ||
                           glm::length(pose.position - last.position) > PositionEpsilon ||
                           std::abs(glm::dot(pose.rotation, last.rotation)) < 1.0f - 1e-7f;
        if (moved) {
            WritePose(time, which, pose);
            last = pose;
        }
    }
    for (InputDevice hand : {InputDevice::LeftHand, InputDevice::RightHand}) {
        for (int control = 0; control < InputControlCount; ++control) {
            const auto which = static_cast<InputControl>(control);
            if (which == InputControl::Pose)
                continue;
            const Vector2 value = input.ControlValue(hand, which);
            const Vector2 last = controls_[static_cast<int>(hand)][control];
            if (which != InputControl::Thumbstick) {
                // A press (or release) that came and went since the last frame: written as the
                // flip and the flip back at this frame's time.
                const InputControlRange range = input.ControlRange(hand, which);
                const bool wasOn = last.x >= PressedAt, isOn = value.x >= PressedAt;
                // With last 0, value 0 and a highest of 0.8, this writes 1 and the check below
                // then writes 0. Both carry the same time, and the reader keeps equal times in
                // file order.
                if (wasOn == isOn && !wasOn && range.highest >= PressedAt)
                    WriteControl(time, hand, which, Vector2(1.0f, 0.0f));
                else if (wasOn == isOn && wasOn && range.lowest < PressedAt)
                    WriteControl(time, hand, which, Vector2(0.0f));
            }
            // Read again, because a pulse written above has changed it; comparing with `last`
            // would leave out the flip back.
            const Vector2 now = controls_[static_cast<int>(hand)][control];
            if (!started_ || glm::length(value - now) > ValueEpsilon)
                WriteControl(time, hand, which, value);
        }
    }
    started_ = true;
    // Flushing on each call hands the lines to the system, so they outlive a crash of the process,
    // and a full disk shows early.
    if (std::fflush(file_) != 0 && writeError_.empty())
        writeError_ = std::strerror(errno);
}

bool ReplayRecorder::Close(std::string& error) {
    if (!file_)
        return true;
    bool written = writeError_.empty();
    if (std::fflush(file_) != 0 && written) {
        writeError_ = std::strerror(errno);
        written = false;
    }
    if (std::fclose(file_) != 0 && written) {
        writeError_ = std::strerror(errno);
        written = false;
    }
    // A second Close, such as the destructor's, then returns true at once.
    file_ = nullptr;
    if (!written)
        error = "cannot write the recording '" + path_ + "': " + writeError_;
    return written;
}

} // namespace bl

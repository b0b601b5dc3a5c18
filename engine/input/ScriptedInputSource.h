#pragma once
#include "engine/input/InputSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace bl {

/// One change of a scripted input: a pose (position and/or rotation) of a device, or a control
/// value of a hand, applied at game time `time`.
struct ScriptedInputEvent {
    enum class Kind { Pose, Control };

    /// Game seconds since start at which the change applies (the first frame at or after it).
    double time = 0;
    Kind kind = Kind::Pose;
    InputDevice device = InputDevice::Head;
    // Pose changes: either part may be left out, keeping the previous value.
    bool hasPosition = false;
    bool hasRotation = false;
    Vector3 position{0.0f};
    Quaternion rotation{1, 0, 0, 0};
    // Control changes.
    InputControl control = InputControl::Grip;
    Vector2 value{0.0f};
};

/// Changes handed out one at a time in time order (equal times in their own order), read as they
/// are needed: a replay file played as a stream.
class ScriptedInputStream {
public:
    virtual ~ScriptedInputStream() = default;
    /// The next change, the same until Pop; null when there are no more.
    virtual const ScriptedInputEvent* Next() = 0;
    /// Moves past the change Next returned.
    virtual void Pop() = 0;
};

/// An input source driven by scheduled changes (tests, replay files, the built-in autoplay).
/// Changes are applied in time order (equal times in scheduling order) by Update at the frame's
/// input step; a change scheduled for a time already past applies at the next input step. A
/// position, rotation or control value that is not finite is not applied (the last one stays).
/// Every control change applied at a step counts in the control's range for that step, so a
/// press and release between two steps is seen.
class ScriptedInputSource final : public InputSource {
public:
    ScriptedInputSource();

    /// Schedules one change.
    void Schedule(const ScriptedInputEvent& event);
    /// Schedules many changes in any order, sorted once (n log n, not one insertion each).
    void Schedule(const std::vector<ScriptedInputEvent>& events);
    /// Schedules a pose (position and rotation) of a device at `time`.
    void SetPose(double time, InputDevice device, const Vector3& position, const Quaternion& rotation);
    /// Schedules a control value of a hand at `time`; scalar controls take `value` in x.
    void SetControl(double time, InputDevice hand, InputControl control, float value);
    void SetControl(double time, InputDevice hand, InputControl control, const Vector2& value);
    /// The same, applied at the next input step.
    void SetPose(InputDevice device, const Vector3& position, const Quaternion& rotation);
    void SetPosition(InputDevice device, const Vector3& position);
    void SetControl(InputDevice hand, InputControl control, float value);
    void SetControl(InputDevice hand, InputControl control, const Vector2& value);

    /// Plays the changes of `stream` at their times, read as they come due, among the scheduled
    /// ones: of equal times, after the changes scheduled before this call and before those
    /// scheduled after it. The stream is dropped once it has no more.
    void Play(std::unique_ptr<ScriptedInputStream> stream);

    /// Changes scheduled and not yet applied (not counting those of streams).
    std::size_t PendingCount() const { return events_.size() - next_; }
    /// Streams still playing.
    std::size_t StreamCount() const { return streams_.size(); }
    /// Forgets every scheduled change that has not been applied yet, and every stream.
    void ClearPending();

    void Update(double time) override;
    TrackedPose Pose(InputDevice device) const override;
    Vector2 ControlValue(InputDevice hand, InputControl control) const override;
    InputControlRange ControlRange(InputDevice hand, InputControl control) const override;

private:
    /// A scheduled change and its place in scheduling order, which settles equal times.
    struct Pending {
        ScriptedInputEvent event;
        std::uint64_t order = 0;
    };
    struct Stream {
        std::unique_ptr<ScriptedInputStream> stream;
        std::uint64_t order = 0;
    };
    void Apply(const ScriptedInputEvent& event);

    std::vector<Pending> events_;
    /// Index of the first change not yet applied.
    std::size_t next_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::vector<Stream> streams_;
    std::array<TrackedPose, InputDeviceCount> poses_{};
    std::array<std::array<Vector2, InputControlCount>, InputDeviceCount> controls_{};
    std::array<std::array<InputControlRange, InputControlCount>, InputDeviceCount> ranges_{};
};

} // namespace bl

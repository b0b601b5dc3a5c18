#pragma once
#include "engine/input/InputSource.h"

#include <array>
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

/// An input source driven by scheduled changes (tests, replay files, the built-in autoplay).
/// Changes are applied in time order (equal times in scheduling order) by Update at the frame's
/// input step; a change scheduled for a time already past applies at the next input step. A
/// position, rotation or control value that is not finite is not applied (the last one stays).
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

    /// Changes scheduled and not yet applied.
    std::size_t PendingCount() const { return events_.size() - next_; }
    /// Forgets every scheduled change that has not been applied yet.
    void ClearPending();

    void Update(double time) override;
    TrackedPose Pose(InputDevice device) const override;
    Vector2 ControlValue(InputDevice hand, InputControl control) const override;

private:
    void Apply(const ScriptedInputEvent& event);

    std::vector<ScriptedInputEvent> events_;
    /// Index of the first change not yet applied.
    std::size_t next_ = 0;
    std::array<TrackedPose, InputDeviceCount> poses_{};
    std::array<std::array<Vector2, InputControlCount>, InputDeviceCount> controls_{};
};

} // namespace bl

#pragma once
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace bl {

struct LocalDateTime;

/// Turns the hands of a clock model to the device's local time every frame. Each hand turns about
/// its own up axis from the pose it had on creation (its twelve o'clock pose).
class ClockController : public Component {
public:
    /// = none. The hour hand; optional.
    Ref<Transform> hourHand;
    /// = none. The minute hand; optional.
    Ref<Transform> minuteHand;
    /// = none. The second hand; optional.
    Ref<Transform> secondHand;
    /// = true. Sweep smoothly (true) or step in whole units (false).
    bool continuous = true;
    /// = false. Turn the hands the other way.
    bool invertRotation = false;

    /// The hands' local rotations on creation.
    const Quaternion& HourStartRotation() const { return hourStartRotation_; }
    const Quaternion& MinuteStartRotation() const { return minuteStartRotation_; }
    const Quaternion& SecondStartRotation() const { return secondStartRotation_; }

    /// Poses the hands for `time`.
    void ShowTime(const LocalDateTime& time);

    /// Remembers each set hand's local rotation as its start pose.
    void OnCreate() override;
    /// Shows the device's local time.
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<ClockController>& type);

private:
    Quaternion hourStartRotation_{1, 0, 0, 0};
    Quaternion minuteStartRotation_{1, 0, 0, 0};
    Quaternion secondStartRotation_{1, 0, 0, 0};
};

} // namespace bl

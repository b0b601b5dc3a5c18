/*
 * Poses up to three clock hands from the local time service on each update. Every angle is rebuilt
 * from the rotation captured at creation, not added to the last pose, so no error builds up and a
 * changed setting shows at the next update.
 */
#include "toolkit/readouts/ClockController.h"

#include "engine/device/LocalTime.h"

namespace bl {

void ClockController::OnCreate() {
    // A hand first set after creation turns from the identity, the start rotation's default.
    if (const Transform* hand = hourHand.Get())
        hourStartRotation_ = hand->LocalRotation();
    if (const Transform* hand = minuteHand.Get())
        minuteStartRotation_ = hand->LocalRotation();
    if (const Transform* hand = secondHand.Get())
        secondStartRotation_ = hand->LocalRotation();
}

void ClockController::OnUpdate(const Clock& /*clock*/) {
    ShowTime(GetWorld().Service<LocalTime>().Now());
}

void ClockController::ShowTime(const LocalDateTime& time) {
    float s = 0.0f, m = 0.0f, h = 0.0f;
    if (continuous) {
        // Each unit carries the fraction of the one below, so the order s, m, h matters: at
        // 15:30:00 m is 30 and h is 3 + 30/60 = 3.5.
        s = static_cast<float>(time.second) + static_cast<float>(time.millisecond) / 1000.0f;
        m = static_cast<float>(time.minute) + s / 60.0f;
        h = static_cast<float>(time.hour % 12) + m / 60.0f;
    } else {
        s = static_cast<float>(time.second);
        m = static_cast<float>(time.minute);
        h = static_cast<float>(time.hour % 12);
    }
    const float sign = invertRotation ? -1.0f : 1.0f;
    if (Transform* hand = secondHand.Get())
        hand->SetLocalRotation(secondStartRotation_ * math::AngleAxis(s * 6.0f * sign, math::Up()));
    if (Transform* hand = minuteHand.Get())
        hand->SetLocalRotation(minuteStartRotation_ * math::AngleAxis(m * 6.0f * sign, math::Up()));
    // Twelve hours make 360 degrees, 30 per hour, so h = 3.5 gives 105.
    if (Transform* hand = hourHand.Get())
        hand->SetLocalRotation(hourStartRotation_ * math::AngleAxis(h * 30.0f * sign, math::Up()));
}

void ClockController::Reflect(TypeBuilder<ClockController>& type) {
    type.Field("hourHand", &ClockController::hourHand)
        .Field("minuteHand", &ClockController::minuteHand)
        .Field("secondHand", &ClockController::secondHand)
        .Field("continuous", &ClockController::continuous)
        .Field("invertRotation", &ClockController::invertRotation);
}

} // namespace bl

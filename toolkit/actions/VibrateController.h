#pragma once
#include "engine/core/Reflection.h"
#include "engine/xr/XRController.h"

namespace bl {

/// Pulses the hand controller of its object.
class VibrateController : public Component {
public:
    /// = 0.75, 0..1. Amplitude of VibrateStrong.
    float strongVibrate = 0.75f;
    /// = 0.25, 0..1. Amplitude of VibrateWeak.
    float weakVibrate = 0.25f;

    /// Sends a haptic impulse of `amplitude` (0..1) for `duration` seconds. (Two arguments: for
    /// code; hooks bind the one-argument operations.)
    void Vibrate(float amplitude, float duration);
    /// A pulse of `weakVibrate` for `duration` seconds.
    void VibrateWeak(float duration);
    /// A pulse of `strongVibrate` for `duration` seconds.
    void VibrateStrong(float duration);

    void OnCreate() override;

    static void Reflect(TypeBuilder<VibrateController>& type);

private:
    Ref<XRController> controller_;
};

} // namespace bl

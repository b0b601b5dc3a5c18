#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Spins its object about its up axis at `sensitivity` × `speed` degrees per second while
/// rotating. Bool and no-argument operations start and stop it; SetSpeed takes a float hook
/// (a knob or slider) and both sets the rate and starts or stops the spin.
class RotateObject : public Component {
public:
    /// = 1, 0..1. Share of `speed` applied ("The value at which the speed is applied").
    float sensitivity = 1.0f;
    /// = 10, degrees per second. Fastest rotation ("The max speed of the rotation").
    float speed = 10.0f;

    void SetIsRotating(bool value);
    /// Starts rotating.
    void Begin();
    /// Stops rotating.
    void End();
    /// Starts when stopped, stops when rotating.
    void ToggleRotate();
    /// Sets `sensitivity` to the value clamped to 0..1, and rotates exactly when the resulting
    /// rate is not zero.
    void SetSpeed(float value);
    bool IsRotating() const { return isRotating_; }

    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<RotateObject>& type);

private:
    bool isRotating_ = false;
};

} // namespace bl

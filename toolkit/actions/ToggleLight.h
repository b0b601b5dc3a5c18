#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/Light.h"

namespace bl {

/// Switches its object's light on and off.
class ToggleLight : public Component {
public:
    /// = false. "Controls the state of the light"; the light is on at start exactly when set.
    bool isOn = false;

    void TurnOn();
    void TurnOff();
    /// Switches to the other state.
    void Flip();

    void OnCreate() override;
    void OnStart() override;

    static void Reflect(TypeBuilder<ToggleLight>& type);

private:
    void Apply();

    Ref<Light> currentLight_;
};

} // namespace bl

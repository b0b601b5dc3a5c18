/*
 * Keeps the wanted state in isOn and pushes it to the light through Apply, at start and after each
 * operation. The light's own state is never read back.
 */
#include "toolkit/actions/ToggleLight.h"

#include "engine/core/GameObject.h"

namespace bl {

void ToggleLight::OnCreate() {
    currentLight_ = GetGameObject().GetComponent<Light>();
}

void ToggleLight::OnStart() {
    Apply();
}

void ToggleLight::TurnOn() {
    isOn = true;
    Apply();
}

void ToggleLight::TurnOff() {
    isOn = false;
    Apply();
}

void ToggleLight::Flip() {
    isOn = !isOn;
    Apply();
}

// Writing isOn directly has no effect on the light until something calls this.
void ToggleLight::Apply() {
    if (Light* light = currentLight_.Get())
        light->SetEnabled(isOn);
}

void ToggleLight::Reflect(TypeBuilder<ToggleLight>& type) {
    type.Field("isOn", &ToggleLight::isOn, {.tooltip = "Controls the state of the light", .state = true})
        .Operation("TurnOn", &ToggleLight::TurnOn)
        .Operation("TurnOff", &ToggleLight::TurnOff)
        .Operation("Flip", &ToggleLight::Flip)
        .Requires("Light");
}

} // namespace bl

/*
 * Looks up the object's light once at creation and writes each given intensity straight to it,
 * unclamped, so negative or very large values pass through.
 */
#include "toolkit/actions/SetLightIntensity.h"

#include "engine/core/GameObject.h"

namespace bl {

void SetLightIntensity::OnCreate() {
    currentLight_ = GetGameObject().GetComponent<Light>();
}

void SetLightIntensity::SetIntensity(float value) {
    if (Light* light = currentLight_.Get())
        light->intensity = value;
}

void SetLightIntensity::Reflect(TypeBuilder<SetLightIntensity>& type) {
    type.Operation("SetIntensity", &SetLightIntensity::SetIntensity).Requires("Light");
}

} // namespace bl

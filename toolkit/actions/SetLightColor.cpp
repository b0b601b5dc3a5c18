/*
 * Recolours the light found once at creation; the operations share that reference and do nothing
 * while it is empty.
 */
#include "toolkit/actions/SetLightColor.h"

#include "engine/core/GameObject.h"
#include "toolkit/actions/ColorSpace.h"

#include <algorithm>

namespace bl {

void SetLightColor::OnCreate() {
    currentLight_ = GetGameObject().GetComponent<Light>();
}

void SetLightColor::SetColor(Color color) {
    if (Light* light = currentLight_.Get())
        light->color = color;
}

void SetLightColor::SetHue(float hue) {
    Light* light = currentLight_.Get();
    if (!light)
        return;
    color_space::Hsv hsv = color_space::ToHsv(light->color);
    // Saturation and brightness carry over, so a white light, with saturation 0, stays white
    // whatever the hue. A `hue` of 1.5 is held to 1.
    hsv.hue = std::clamp(hue, 0.0f, 1.0f);
    light->color = color_space::FromHsv(hsv);
}

void SetLightColor::ResetColor() {
    SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void SetLightColor::Reflect(TypeBuilder<SetLightColor>& type) {
    type.Operation("SetColor", &SetLightColor::SetColor)
        .Operation("SetHue", &SetLightColor::SetHue)
        .Operation("ResetColor", &SetLightColor::ResetColor)
        .Requires("Light");
}

} // namespace bl

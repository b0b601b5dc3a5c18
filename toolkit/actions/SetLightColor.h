#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/Light.h"

namespace bl {

/// Changes the colour of its object's light.
class SetLightColor : public Component {
public:
    /// Light colour := `color`.
    void SetColor(Color color);
    /// Keeps the light's saturation and brightness (a brightness above 1 too) and gives it hue
    /// `hue` (held to 0..1), opaque.
    void SetHue(float hue);
    /// Light colour := opaque white.
    void ResetColor();

    void OnCreate() override;

    static void Reflect(TypeBuilder<SetLightColor>& type);

private:
    Ref<Light> currentLight_;
};

} // namespace bl

#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/Light.h"

namespace bl {

/// Sets the intensity of its object's light; suits a float hook such as a lever's or a slider's.
class SetLightIntensity : public Component {
public:
    /// Light intensity := `value`.
    void SetIntensity(float value);

    void OnCreate() override;

    static void Reflect(TypeBuilder<SetLightIntensity>& type);

private:
    Ref<Light> currentLight_;
};

} // namespace bl

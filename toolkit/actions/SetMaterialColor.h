#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"

namespace bl {

/// Changes the main colour ("_Color") of a material. It changes the material itself, so every
/// renderer that shares it changes with it.
class SetMaterialColor : public Component {
public:
    /// = the shared material of its object's renderer on creation. "The material that's used for
    /// the color change".
    Ref<Material> material;

    /// The material's main colour := `color`.
    void SetColor(Color color);
    /// Keeps the material's saturation and brightness and gives it hue `hue` (held to 0..1),
    /// opaque.
    void SetHue(float hue);

    void OnCreate() override;

    static void Reflect(TypeBuilder<SetMaterialColor>& type);
};

} // namespace bl

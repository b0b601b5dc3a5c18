#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace bl {

/// Changes the main colour of a material: the colour its shader shows as the surface's own
/// ("_BaseColor" for the lit shader, "_Color" for the others). It changes the material itself, so
/// every renderer that shares it changes with it.
class SetMaterialColor : public Component {
public:
    /// = the shared material of `renderer` on creation. "The material that's used for the color
    /// change".
    Ref<Material> material;
    /// = none: its own object's renderer. The renderer whose shared material is changed; another
    /// object's renderer points the change at that one's material.
    Ref<Renderer> renderer;

    /// The material's main colour := `color`.
    void SetColor(Color color);
    /// Keeps the material's saturation and brightness and gives it hue `hue` (held to 0..1),
    /// opaque.
    void SetHue(float hue);

    void OnCreate() override;

    static void Reflect(TypeBuilder<SetMaterialColor>& type);
};

} // namespace bl

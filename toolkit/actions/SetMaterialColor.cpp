/*
 * Recolours one material on request, either with a whole colour or by replacing the hue alone. The
 * material is settled in OnCreate, and the operations do nothing while it is empty.
 */
#include "toolkit/actions/SetMaterialColor.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "toolkit/actions/ColorSpace.h"

#include <algorithm>

namespace bl {

// A material assigned beforehand wins; the renderer is asked only when the field is empty.
void SetMaterialColor::OnCreate() {
    // Scenes name materials through the renderers that show them: the own renderer's.
    if (!material)
        if (const Renderer* renderer = GetGameObject().GetComponent<Renderer>())
            material = renderer->SharedMaterial();
}

void SetMaterialColor::SetColor(Color color) {
    if (Material* target = material.Get())
        target->SetColor(color);
}

void SetMaterialColor::SetHue(float hue) {
    Material* target = material.Get();
    if (!target)
        return;
    // Hue can't be changed in RGB directly, so the colour goes through HSV and back. A hue of 1.4
    // becomes 1.
    color_space::Hsv hsv = color_space::ToHsv(target->GetColor());
    hsv.hue = std::clamp(hue, 0.0f, 1.0f);
    target->SetColor(color_space::FromHsv(hsv));
}

void SetMaterialColor::Reflect(TypeBuilder<SetMaterialColor>& type) {
    type.Operation("SetColor", &SetMaterialColor::SetColor)
        .Operation("SetHue", &SetMaterialColor::SetHue)
        .Requires("MeshRenderer");
}

} // namespace bl

/*
 * Settles on one material at creation and recolours it on request. A material that is already set
 * wins, then the shared material of `renderer`, then that of the object's own renderer; if none of
 * them gives one, the operations do nothing.
 */
#include "toolkit/actions/SetMaterialColor.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "toolkit/actions/ColorSpace.h"

#include <algorithm>

namespace bl {

void SetMaterialColor::OnCreate() {
    // Scenes name materials through the renderers that show them: the own renderer's unless
    // another one is named.
    if (!material) {
        // The choice is made once: pointing `renderer` elsewhere after creation does not move the
        // colour change to another material.
        const Renderer* shown = renderer.Get();
        if (!shown)
            shown = GetGameObject().GetComponent<Renderer>();
        if (shown)
            material = shown->SharedMaterial();
    }
}

void SetMaterialColor::SetColor(Color color) {
    if (Material* target = material.Get())
        target->SetMainColor(color);
}

void SetMaterialColor::SetHue(float hue) {
    Material* target = material.Get();
    if (!target)
        return;
    color_space::Hsv hsv = color_space::ToHsv(target->GetMainColor());
    hsv.hue = std::clamp(hue, 0.0f, 1.0f);
    target->SetMainColor(color_space::FromHsv(hsv));
}

void SetMaterialColor::Reflect(TypeBuilder<SetMaterialColor>& type) {
    type.Field("renderer", &SetMaterialColor::renderer,
               {.tooltip = "The renderer whose material changes (none: this object's)"})
        .Operation("SetColor", &SetMaterialColor::SetColor)
        .Operation("SetHue", &SetMaterialColor::SetHue)
        .Requires("MeshRenderer");
}

} // namespace bl

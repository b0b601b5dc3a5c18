/*
 * Swaps a mesh renderer's shared material between two references gathered on creation. The public
 * operations only set a flag, and Apply turns that flag into the material shown, so the renderer
 * is written in one place.
 */
#include "toolkit/actions/ChangeMaterial.h"

#include "engine/core/GameObject.h"

namespace bl {

// Only gathers the two materials and does not call Apply, so the object keeps its look until an
// operation is called.
void ChangeMaterial::OnCreate() {
    meshRenderer_ = GetGameObject().GetComponent<MeshRenderer>();
    if (const MeshRenderer* renderer = meshRenderer_.Get())
        originalMaterial_ = renderer->SharedMaterial();
    if (otherMaterial)
        other_ = otherMaterial->CreateMaterial(GetWorld());
}

// Destroys just the material that OnCreate made from the file; the original was only borrowed from
// the renderer.
void ChangeMaterial::OnDestroy() {
    if (Material* made = other_.Get())
        RenderAsset::Destroy(made);
}

void ChangeMaterial::SetOtherMaterial() {
    usingOther_ = true;
    Apply();
}

void ChangeMaterial::SetOriginalMaterial() {
    usingOther_ = false;
    Apply();
}

void ChangeMaterial::ToggleMaterial() {
    usingOther_ = !usingOther_;
    Apply();
}

void ChangeMaterial::Apply() {
    if (MeshRenderer* renderer = meshRenderer_.Get())
        renderer->SetSharedMaterial(usingOther_ ? other_.Get() : originalMaterial_.Get());
}

void ChangeMaterial::Reflect(TypeBuilder<ChangeMaterial>& type) {
    using C = ChangeMaterial;
    type.AssetField<MaterialFile>("otherMaterial", &C::otherMaterial,
                                  {.tooltip = "The material that's switched to."})
        .State("usingOther", &C::UsingOther)
        .Operation("SetOtherMaterial", &C::SetOtherMaterial)
        .Operation("SetOriginalMaterial", &C::SetOriginalMaterial)
        .Operation("ToggleMaterial", &C::ToggleMaterial)
        .Requires("MeshRenderer");
}

} // namespace bl

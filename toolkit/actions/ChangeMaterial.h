#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/MeshRenderer.h"

namespace bl {

/// Switches its object's mesh renderer between the material it had on creation and another.
class ChangeMaterial : public Component {
public:
    /// = none. "The material that's switched to.": a material file, of which the component makes
    /// its own material on creation.
    std::shared_ptr<const MaterialFile> otherMaterial;

    /// Shows the other material.
    void SetOtherMaterial();
    /// Shows the material the renderer had on creation.
    void SetOriginalMaterial();
    /// Switches to whichever is not showing.
    void ToggleMaterial();
    bool UsingOther() const { return usingOther_; }
    /// The material made from `otherMaterial` (nullptr without one).
    Material* OtherMaterial() const { return other_.Get(); }

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<ChangeMaterial>& type);

private:
    void Apply();

    Ref<MeshRenderer> meshRenderer_;
    Ref<Material> originalMaterial_;
    Ref<Material> other_;
    bool usingOther_ = false;
};

} // namespace bl

#pragma once
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <vector>

namespace bl {

/// Base of everything drawn: an enabled flag (the component's), world bounds and the array of
/// shared materials, one per sub-mesh slot. A slot may be empty.
class Renderer : public Component {
public:
    /// The world-space box around what is drawn. This base has no geometry: a zero-sized box at
    /// the object's position.
    virtual Bounds WorldBounds() const;
    /// The mesh drawn, or nullptr. This base draws no mesh.
    virtual const Mesh* DrawnMesh() const { return nullptr; }

    /// The shared materials, slot by slot; other renderers may show the same materials.
    const std::vector<Ref<Material>>& SharedMaterials() const { return sharedMaterials_; }
    void SetSharedMaterials(std::vector<Ref<Material>> materials);
    /// The material of the first slot, or nullptr.
    Material* SharedMaterial() const;
    /// Puts a material into the first slot (making one slot when there is none).
    void SetSharedMaterial(Material* material);

    /// This renderer's own copy of its first material: on first use the shared material of the
    /// first slot is copied (named "<name> (Instance)") and put in its place, so later changes
    /// touch this renderer only; while a copy of this renderer sits in the slot it is returned
    /// again. The copies are destroyed with the renderer. nullptr without a first material.
    Material* GetMaterial();

    /// Joins the render world's live renderers.
    void OnEnable() override;
    /// Leaves the render world's live renderers.
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Renderer>&) {}

protected:
    /// Only concrete renderers are made.
    Renderer() = default;

private:
    friend class RenderSystem;

    std::vector<Ref<Material>> sharedMaterials_;
    /// Position in the render world's list of live renderers, or -1.
    int renderSlot_ = -1;
    /// Copies made by GetMaterial, owned by this renderer.
    std::vector<Ref<Material>> instances_;
};

} // namespace bl

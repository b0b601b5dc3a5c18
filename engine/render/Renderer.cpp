/*
 * Manages a renderer's material slots and its joining and leaving of the RenderSystem. The setters
 * change only sharedMaterials_ and notify nobody; the render system notices by comparing slots
 * when it next builds a frame. GetMaterial puts a private copy into the first slot and records it
 * in instances_, from which OnDestroy destroys the copies.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace bl {

Bounds Renderer::WorldBounds() const {
    return {GetTransform().Position(), Vector3(0.0f)};
}

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
    sharedMaterials_ = std::move(materials);
}

Material* Renderer::SharedMaterial() const {
    return sharedMaterials_.empty() ? nullptr : sharedMaterials_.front().Get();
}

void Renderer::SetSharedMaterial(Material* material) {
    if (sharedMaterials_.empty())
        sharedMaterials_.emplace_back();
    sharedMaterials_.front() = material;
}

Material* Renderer::GetMaterial() {
    Material* shared = SharedMaterial();
    if (!shared)
        return nullptr;
    // All earlier copies are checked, not just the latest, so an older copy put back into the slot
    // is returned rather than copied again.
    for (const Ref<Material>& instance : instances_)
        if (instance.Get() == shared)
            return shared;
    Material* copy = Material::CreateCopy(GetWorld(), *shared);
    copy->SetName(shared->Name() + " (Instance)");
    // Earlier copies stay alive until the renderer goes: a caller may still hold one to put back.
    instances_.emplace_back(copy);
    sharedMaterials_.front() = copy;
    return copy;
}

void Renderer::OnEnable() {
    GetWorld().System<RenderSystem>().AddRenderer(*this);
}

void Renderer::OnDisable() {
    if (RenderSystem* render = GetWorld().FindSystem<RenderSystem>())
        render->RemoveRenderer(*this);
}

void Renderer::OnDestroy() {
    for (const Ref<Material>& instance : instances_)
        if (Material* material = instance.Get())
            RenderAsset::Destroy(material);
    instances_.clear();
}

} // namespace bl

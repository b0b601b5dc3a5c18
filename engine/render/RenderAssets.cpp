/*
 * Owns the world's rendering assets and frees them in two stages. Destroy retires an asset at once
 * but keeps its memory until EndFrame, while DestroyImmediate does both together. The static
 * functions of RenderAsset route to the owning store. The shared meshes and default material are
 * held through references, so one that was destroyed is made anew when next asked for.
 */
#include "engine/render/RenderAssets.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveMeshes.h"

#include <algorithm>

namespace bl {

RenderAssets::RenderAssets(World& world) : WorldSystem(world) {}

RenderAssets::~RenderAssets() = default;

void RenderAssets::Destroy(RenderAsset& asset) {
    // A second call finds the asset retired already, so it is queued only once.
    if (!asset.IsAlive())
        return;
    asset.RetireNow();
    bool owned =
        std::any_of(assets_.begin(), assets_.end(), [&](const auto& a) { return a.get() == &asset; });
    if (owned)
        pending_.push_back(&asset);
}

void RenderAssets::DestroyImmediate(RenderAsset& asset) {
    // An asset queued earlier this frame is no longer alive but still held, so it can be freed
    // early. It must also leave the queue, or EndFrame would be working with a stale pointer.
    bool wasPending = std::find(pending_.begin(), pending_.end(), &asset) != pending_.end();
    if (!asset.IsAlive() && !wasPending)
        return;
    asset.RetireNow();
    std::erase(pending_, &asset);
    Free(&asset);
}

void RenderAssets::Free(RenderAsset* asset) {
    auto it = std::find_if(assets_.begin(), assets_.end(), [&](const auto& a) { return a.get() == asset; });
    if (it != assets_.end())
        assets_.erase(it);
}

void RenderAssets::EndFrame() {
    if (pending_.empty())
        return;
    for (RenderAsset* asset : pending_)
        Free(asset);
    pending_.clear();
}

Material* RenderAssets::DefaultMaterial() {
    if (Material* existing = defaultMaterial_.Get())
        return existing;
    auto material = std::make_unique<Material>(Shader::Find(shaders::Lit), "Default Material");
    Material& result = Add(std::move(material));
    defaultMaterial_ = &result;
    return &result;
}

Mesh& RenderAssets::PrimitiveMesh(PrimitiveType type) {
    auto slot = static_cast<std::size_t>(type);
    if (Mesh* existing = primitiveMeshes_[slot].Get())
        return *existing;
    Mesh& mesh = Add(PrimitiveMeshes::Build(type));
    primitiveMeshes_[slot] = &mesh;
    return mesh;
}

void RenderAsset::Destroy(RenderAsset* asset) {
    if (!asset)
        return;
    if (asset->owner_)
        asset->owner_->Destroy(*asset);
    else
        asset->RetireNow();
}

void RenderAsset::DestroyImmediate(RenderAsset* asset) {
    if (!asset)
        return;
    if (asset->owner_)
        asset->owner_->DestroyImmediate(*asset);
    else
        asset->RetireNow();
}

} // namespace bl

#pragma once
#include "engine/core/Object.h"
#include "engine/core/WorldSystem.h"
#include "engine/render/RenderAsset.h"

#include <array>
#include <memory>
#include <vector>

namespace bl {

class Material;
class Mesh;
enum class PrimitiveType;

/// The world's store of rendering assets. It owns every material, mesh and texture made at run
/// time, frees destroyed ones at the end of the frame and the rest with the world, and keeps the
/// shared primitive meshes and the default material.
class RenderAssets final : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::RenderAssets;
    explicit RenderAssets(World& world);
    ~RenderAssets() override;

    /// Takes ownership of a new asset and returns it.
    template <class T> T& Add(std::unique_ptr<T> asset) {
        T& result = *asset;
        static_cast<RenderAsset&>(result).owner_ = this;
        assets_.push_back(std::move(asset));
        return result;
    }
    /// Retires the asset now and frees it at the end of the frame.
    void Destroy(RenderAsset& asset);
    /// Retires and frees the asset now.
    void DestroyImmediate(RenderAsset& asset);
    /// Number of assets held, including those destroyed this frame and not yet freed.
    std::size_t Count() const { return assets_.size(); }

    /// The material that new primitives show ("Default Material", lit shader), made on first use.
    Material* DefaultMaterial();
    /// The shared mesh of a primitive, made on first use.
    Mesh& PrimitiveMesh(PrimitiveType type);

    /// Frees the assets destroyed during the frame.
    void EndFrame() override;

private:
    void Free(RenderAsset* asset);

    std::vector<std::unique_ptr<RenderAsset>> assets_;
    std::vector<RenderAsset*> pending_;
    std::array<Ref<Mesh>, 5> primitiveMeshes_{};
    Ref<Material> defaultMaterial_;
};

} // namespace bl

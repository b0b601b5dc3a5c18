#pragma once
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

#include <span>
#include <vector>

namespace bl {

/// Draws a skinned mesh: each vertex follows up to four bones of `bones` by its weights, so the
/// mesh bends as the bones move. The bones are transforms of the rig (a model's joints); the
/// mesh's bind poses say where each bone was when the vertices were given. The drawing backend
/// skins on the GPU from SkinMatrices.
class SkinnedMeshRenderer final : public Renderer {
public:
    /// = 128. Most bones one renderer moves (the backend's matrix array holds this many).
    static constexpr std::size_t MaxBones = 128;

    /// = none. The mesh drawn; none draws nothing.
    Ref<Mesh> sharedMesh;
    /// One transform per bind pose of the mesh, in the same order.
    std::vector<Ref<Transform>> bones;

    const Mesh* DrawnMesh() const override { return sharedMesh.Get(); }
    /// The box around the mesh's bounds carried by every bone's skinning matrix: each vertex is
    /// a weighted mix of those, so it lies inside. Without a skinned mesh, the object's position.
    Bounds WorldBounds() const override;
    /// Writes per bone the matrix that takes a vertex from the bind pose to the bone's current
    /// pose, in this renderer's local space (so the renderer's world matrix places the result).
    /// A bone that no longer exists, or beyond `out`, keeps the bind pose. Returns the count
    /// written: min(bind poses, out.size()). Allocates nothing.
    std::size_t SkinMatrices(std::span<Matrix4> out) const;

    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& type);
};

} // namespace bl

#pragma once
#include "engine/core/Bounds.h"
#include "engine/render/RenderAsset.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bl {

class World;

/// Triangle geometry in local space: vertices with normals and texture coordinates, and three
/// indices per triangle. The bounds follow the vertices. Every write grows ChangeVersion, so a
/// render device uploads the mesh again only after it changed.
class Mesh final : public RenderAsset {
public:
    explicit Mesh(std::string name);

    /// A new, empty mesh owned by `world`'s render assets.
    static Mesh* Create(World& world, std::string name);

    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<Vector3>& Normals() const { return normals_; }
    const std::vector<Vector2>& Uv() const { return uv_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    /// Per vertex: the direction of increasing u in xyz, and in w the sign (+1 or -1) that turns
    /// normal x tangent into the bitangent. Empty when the mesh has no normal map to follow.
    const std::vector<Vector4>& Tangents() const { return tangents_; }
    /// Per vertex: the four bones that move it (indices into BindPoses and the skinned
    /// renderer's bones) and their weights, which add up to 1. Empty for a mesh that is not skinned.
    const std::vector<std::array<std::uint16_t, 4>>& BoneIndices() const { return boneIndices_; }
    const std::vector<Vector4>& BoneWeights() const { return boneWeights_; }
    /// Per bone: the inverse of the bone's matrix relative to the mesh in the pose the vertices
    /// are given in (the bind pose).
    const std::vector<Matrix4>& BindPoses() const { return bindPoses_; }
    /// Whether vertices follow bones: bone indices and weights for every vertex, and bind poses.
    bool IsSkinned() const { return !bindPoses_.empty() && boneIndices_.size() == vertices_.size(); }
    /// The smallest local box around the vertices (zero-sized at the origin when there are none).
    const Bounds& LocalBounds() const { return bounds_; }
    /// Per bone of a skinned mesh: the smallest local box around the vertices it moves (weight
    /// above 0) in the bind pose; negative extents for a bone that moves none. Empty when the mesh
    /// is not skinned. A skinned vertex lies inside the box of these carried by its bones.
    const std::vector<Bounds>& BoneBounds() const { return boneBounds_; }

    /// Replaces the vertices and recomputes the bounds.
    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals);
    void SetUv(std::vector<Vector2> uv);
    void SetTangents(std::vector<Vector4> tangents);
    /// Sets the bones of every vertex (both lists one entry per vertex) and the bind poses; false
    /// (and nothing changed) when the counts differ or an index is beyond the bind poses.
    bool SetSkin(std::vector<std::array<std::uint16_t, 4>> indices, std::vector<Vector4> weights,
                 std::vector<Matrix4> bindPoses);
    /// Three indices per triangle; false (and nothing changed) when the count is not a multiple of
    /// three or an index is beyond the vertices.
    bool SetIndices(std::vector<std::uint32_t> indices);
    std::size_t TriangleCount() const { return indices_.size() / 3; }

    /// Starts at 1 and grows on every write of vertices, normals, texture coordinates or indices
    /// (and so of the bounds); a refused SetIndices leaves it alone.
    std::uint64_t ChangeVersion() const { return changeVersion_; }

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<std::uint32_t> indices_;
    std::vector<Vector4> tangents_;
    std::vector<std::array<std::uint16_t, 4>> boneIndices_;
    std::vector<Vector4> boneWeights_;
    std::vector<Matrix4> bindPoses_;
    std::vector<Bounds> boneBounds_;
    Bounds bounds_;
    std::uint64_t changeVersion_ = 1;

    void UpdateBoneBounds();
};

} // namespace bl

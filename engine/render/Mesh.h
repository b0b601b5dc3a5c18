#pragma once
#include "engine/core/Bounds.h"
#include "engine/render/RenderAsset.h"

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
    /// The smallest local box around the vertices (zero-sized at the origin when there are none).
    const Bounds& LocalBounds() const { return bounds_; }

    /// Replaces the vertices and recomputes the bounds.
    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals);
    void SetUv(std::vector<Vector2> uv);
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
    Bounds bounds_;
    std::uint64_t changeVersion_ = 1;
};

} // namespace bl

/*
 * Stores triangle geometry and keeps its derived boxes in step: one around the whole mesh and,
 * when skinned, one per bone. SetIndices and SetSkin check their input before touching anything,
 * so a refusal changes neither data nor version. Vertices must be set before the indices that
 * refer to them.
 */
#include "engine/render/Mesh.h"

#include "engine/core/World.h"
#include "engine/render/RenderAssets.h"

#include <limits>
#include <memory>

namespace bl {

Mesh::Mesh(std::string name) {
    SetName(std::move(name));
}

Mesh* Mesh::Create(World& world, std::string name) {
    return &world.System<RenderAssets>().Add(std::make_unique<Mesh>(std::move(name)));
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    ++changeVersion_;
    // Comes before the early return, so that emptying the mesh also drops the old bone boxes.
    UpdateBoneBounds();
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Seeded from a real vertex, not zero, so a mesh spanning x from 2 to 4 does not get a box
    // reaching back to the origin.
    Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const Vector3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

bool Mesh::SetIndices(std::vector<std::uint32_t> indices) {
    if (indices.size() % 3 != 0)
        return false;
    for (std::uint32_t index : indices)
        if (index >= vertices_.size())
            return false;
    indices_ = std::move(indices);
    ++changeVersion_;
    return true;
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    ++changeVersion_;
}

void Mesh::SetUv(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    ++changeVersion_;
}

void Mesh::SetTangents(std::vector<Vector4> tangents) {
    tangents_ = std::move(tangents);
    ++changeVersion_;
}

// The vertex count is not compared here: skin and vertices may arrive in either order, and the
// bone boxes appear once the counts match.
bool Mesh::SetSkin(std::vector<std::array<std::uint16_t, 4>> indices, std::vector<Vector4> weights,
                   std::vector<Matrix4> bindPoses) {
    if (indices.size() != weights.size())
        return false;
    // All four slots are checked, so even one with weight 0 must name an existing bind pose.
    for (const auto& bones : indices)
        for (std::uint16_t bone : bones)
            if (bone >= bindPoses.size())
                return false;
    boneIndices_ = std::move(indices);
    boneWeights_ = std::move(weights);
    bindPoses_ = std::move(bindPoses);
    ++changeVersion_;
    UpdateBoneBounds();
    return true;
}

void Mesh::UpdateBoneBounds() {
    boneBounds_.clear();
    if (bindPoses_.empty() || boneIndices_.size() != vertices_.size())
        return;
    // Kept as corners while they grow; a bone no vertex follows keeps lo above hi.
    std::vector<Vector3> lo(bindPoses_.size(), Vector3(std::numeric_limits<float>::max()));
    std::vector<Vector3> hi(bindPoses_.size(), Vector3(std::numeric_limits<float>::lowest()));
    for (std::size_t v = 0; v < vertices_.size(); ++v)
        for (std::size_t k = 0; k < 4; ++k) {
            // An unused slot still names some bone; counting it would stretch that bone's box over
            // vertices it does not move.
            if (boneWeights_[v][static_cast<int>(k)] <= 0.0f)
                continue;
            const std::uint16_t bone = boneIndices_[v][k];
            lo[bone] = glm::min(lo[bone], vertices_[v]);
            hi[bone] = glm::max(hi[bone], vertices_[v]);
        }
    boneBounds_.resize(bindPoses_.size());
    for (std::size_t bone = 0; bone < bindPoses_.size(); ++bone) {
        // One axis is enough, since all three start inverted and are updated together.
        if (lo[bone].x > hi[bone].x) {
            boneBounds_[bone].center = Vector3(0.0f);
            boneBounds_[bone].extents = Vector3(-1.0f);
        } else {
            boneBounds_[bone] = Bounds::FromMinMax(lo[bone], hi[bone]);
        }
    }
}

} // namespace bl

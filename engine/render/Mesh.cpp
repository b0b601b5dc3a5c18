#include "engine/render/Mesh.h"

#include "engine/core/World.h"
#include "engine/render/RenderAssets.h"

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
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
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

bool Mesh::SetSkin(std::vector<std::array<std::uint16_t, 4>> indices, std::vector<Vector4> weights,
                   std::vector<Matrix4> bindPoses) {
    if (indices.size() != weights.size())
        return false;
    for (const auto& bones : indices)
        for (std::uint16_t bone : bones)
            if (bone >= bindPoses.size())
                return false;
    boneIndices_ = std::move(indices);
    boneWeights_ = std::move(weights);
    bindPoses_ = std::move(bindPoses);
    ++changeVersion_;
    return true;
}

} // namespace bl

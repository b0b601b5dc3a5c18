#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <limits>

namespace bl {

std::size_t SkinnedMeshRenderer::SkinMatrices(std::span<Matrix4> out) const {
    const Mesh* mesh = sharedMesh.Get();
    if (!mesh)
        return 0;
    const std::vector<Matrix4>& bindPoses = mesh->BindPoses();
    const std::size_t count = std::min(bindPoses.size(), out.size());
    const Matrix4 toLocal = glm::inverse(GetTransform().LocalToWorldMatrix());
    for (std::size_t i = 0; i < count; ++i) {
        const Transform* bone = i < bones.size() ? bones[i].Get() : nullptr;
        // Without its bone a vertex stays where the bind pose put it.
        out[i] = bone ? toLocal * bone->LocalToWorldMatrix() * bindPoses[i] : Matrix4(1.0f);
    }
    return count;
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    const Mesh* mesh = sharedMesh.Get();
    if (!mesh || !mesh->IsSkinned())
        return Renderer::WorldBounds();
    const Bounds& local = mesh->LocalBounds();
    const Matrix4 toWorld = GetTransform().LocalToWorldMatrix();
    Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    const std::vector<Matrix4>& bindPoses = mesh->BindPoses();
    for (std::size_t i = 0; i < bindPoses.size(); ++i) {
        const Transform* bone = i < bones.size() ? bones[i].Get() : nullptr;
        const Matrix4 skin = bone ? bone->LocalToWorldMatrix() * bindPoses[i] : toWorld;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                               (corner & 4) ? 1.0f : -1.0f);
            const Vector3 world = Vector3(skin * Vector4(local.center + local.extents * sign, 1.0f));
            lo = glm::min(lo, world);
            hi = glm::max(hi, world);
        }
    }
    return Bounds::FromMinMax(lo, hi);
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& type) {
    type.Field("bones", &SkinnedMeshRenderer::bones);
}

} // namespace bl

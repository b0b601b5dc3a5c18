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
    // Each bone carries only the box of the vertices it moves: a vertex is a weighted mix of its
    // bones' matrices applied to it, so it lies inside the box around those carried boxes. The
    // whole mesh's box carried by every bone would hold a long limb's reach around each joint.
    const std::vector<Bounds>& boneBounds = mesh->BoneBounds();
    const bool perBone = boneBounds.size() == bindPoses.size();
    for (std::size_t i = 0; i < bindPoses.size(); ++i) {
        const Bounds& carried = perBone ? boneBounds[i] : local;
        if (carried.extents.x < 0.0f)
            continue;
        const Transform* bone = i < bones.size() ? bones[i].Get() : nullptr;
        const Matrix4 skin = bone ? bone->LocalToWorldMatrix() * bindPoses[i] : toWorld;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                               (corner & 4) ? 1.0f : -1.0f);
            const Vector3 world = Vector3(skin * Vector4(carried.center + carried.extents * sign, 1.0f));
            lo = glm::min(lo, world);
            hi = glm::max(hi, world);
        }
    }
    if (lo.x > hi.x)
        return Renderer::WorldBounds();
    return Bounds::FromMinMax(lo, hi);
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& type) {
    type.Field("bones", &SkinnedMeshRenderer::bones);
}

} // namespace bl

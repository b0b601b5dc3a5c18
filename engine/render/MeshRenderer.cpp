/*
 * Finds the mesh to draw through the mesh filter on the same object, derives the world bounds from
 * it and looks after the material made from a named file. Drawing and bounds share DrawnMesh,
 * which reads the filter's mesh at each call, so a mesh swapped on the filter takes effect at
 * once. The file material is made in OnCreate and destroyed in OnDestroy.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderAsset.h"

namespace bl {

const MeshFilter* MeshRenderer::Filter() const {
    if (const MeshFilter* cached = filter_.Get())
        return cached;
    // A failed search is not remembered: while the object has no filter each call looks again, so
    // one added later is found.
    MeshFilter* found = GetGameObject().GetComponent<MeshFilter>();
    filter_ = found;
    return found;
}

const Mesh* MeshRenderer::DrawnMesh() const {
    const MeshFilter* filter = Filter();
    return filter ? filter->mesh.Get() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
    const Mesh* mesh = DrawnMesh();
    if (!mesh)
        return Renderer::WorldBounds();
    const Bounds& local = mesh->LocalBounds();
    const Matrix4 toWorld = GetTransform().LocalToWorldMatrix();
    // The box starts inside out so that the first corner sets both ends.
    Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the index picks the side on one axis: corner 5 (binary 101) gives (1, -1,
        // 1).
        Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        Vector3 world = Vector3(toWorld * Vector4(local.center + local.extents * sign, 1.0f));
        lo = glm::min(lo, world);
        hi = glm::max(hi, world);
    }
    return Bounds::FromMinMax(lo, hi);
}

void MeshRenderer::OnCreate() {
    // A scene that names a file wins over the material a model's part came with.
    if (material) {
        Material* made = material->CreateMaterial(GetWorld());
        fileMaterial_ = made;
        SetSharedMaterial(made);
    }
}

void MeshRenderer::OnDestroy() {
    // Only the material made in OnCreate is destroyed here.
    if (Material* made = fileMaterial_.Get())
        RenderAsset::Destroy(made);
    Renderer::OnDestroy();
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& type) {
    type.EnumField("shadowCastingMode", &MeshRenderer::shadowCastingMode,
                   {{"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3}})
        .Field("receiveShadows", &MeshRenderer::receiveShadows)
        .EnumField("lightProbeUsage", &MeshRenderer::lightProbeUsage, {{"Off", 0}, {"BlendProbes", 1}})
        .EnumField("reflectionProbeUsage", &MeshRenderer::reflectionProbeUsage,
                   {{"Off", 0}, {"BlendProbes", 1}})
        .EnumField("motionVectorGenerationMode", &MeshRenderer::motionVectorGenerationMode,
                   {{"Camera", 0}, {"Object", 1}, {"ForceNoMotion", 2}})
        .Field("allowOcclusionWhenDynamic", &MeshRenderer::allowOcclusionWhenDynamic)
        .AssetField<MaterialFile>("material", &MeshRenderer::material)
        .SinglePerObject();
}

} // namespace bl

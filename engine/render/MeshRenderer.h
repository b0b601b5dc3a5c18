#pragma once
#include "engine/render/MaterialFile.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace bl {

/// How a renderer takes part in shadows.
enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
/// Whether a renderer is lit by blended light probes.
enum class LightProbeUsage { Off, BlendProbes };
/// Whether a renderer reflects blended reflection probes.
enum class ReflectionProbeUsage { Off, BlendProbes };
/// What motion a renderer reports for motion vectors: the camera's only, its own, or none.
enum class MotionVectorGenerationMode { Camera, Object, ForceNoMotion };

/// Draws the mesh of the object's mesh filter with its shared materials.
class MeshRenderer final : public Renderer {
public:
    /// = On.
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    /// = true.
    bool receiveShadows = true;
    /// = BlendProbes.
    LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;
    /// = BlendProbes.
    ReflectionProbeUsage reflectionProbeUsage = ReflectionProbeUsage::BlendProbes;
    /// = Object.
    MotionVectorGenerationMode motionVectorGenerationMode = MotionVectorGenerationMode::Object;
    /// = true. Whether occlusion culling may hide the renderer while it moves.
    bool allowOcclusionWhenDynamic = true;
    /// = none. A material file that scenes name ("materials/Plaster.json"): at creation the
    /// renderer gets its own material made from it in the first slot (over the material of a
    /// model's part, when a scene overrides it).
    std::shared_ptr<const MaterialFile> material;

    /// The mesh filter's mesh bounds carried through the object's transform (the box around the
    /// eight transformed corners); without a mesh, a zero-sized box at the object's position.
    Bounds WorldBounds() const override;
    /// The mesh of the object's mesh filter, or nullptr.
    const Mesh* DrawnMesh() const override;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<MeshRenderer>& type);

private:
    const MeshFilter* Filter() const;

    /// The object's mesh filter as last found: the filter is asked for every frame, and a search
    /// of the object's components each time would cost more than the rest of the frame's item.
    mutable Ref<MeshFilter> filter_;
    /// The material made from `material`, which goes with the renderer.
    Ref<Material> fileMaterial_;
};

} // namespace bl

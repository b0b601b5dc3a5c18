/*
 * Builds a quad parented to a view transform, sizes it to fill a camera's field of view and tints
 * it through its material's colour. Ensure has to succeed first, since Place and Apply work on the
 * references it stores and return quietly while those are empty. Place sets only the transform and
 * Apply only the renderer and material, so the two can run in either order.
 */
#include "engine/assembly/ViewFadeOverlay.h"

#include "engine/assembly/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace bl {
namespace {

/// The first of sprite, unlit transparent, pipeline unlit and unlit colour that exists.
Shader* FindOverlayShader() {
    for (std::string_view name :
         {shaders::Sprite, shaders::UnlitTransparent, shaders::PipelineUnlit, shaders::UnlitColor})
        if (Shader* shader = Shader::Find(name))
            return shader;
    return nullptr;
}

} // namespace

bool ViewFadeOverlay::Ensure(World& world, Transform& view, const char* objectName, const char* materialName,
                             const Color& color, std::string& error) {
    if (object_ && material_)
        return true;
    // Quad and material are checked separately: a call that found no shader leaves the quad
    // behind, and the next call skips this block and only tries the material again.
    if (!object_) {
        GameObject& quad = Primitives::Create(world, PrimitiveType::Quad, objectName);
        quad.GetTransform().SetParent(&view, false);
        quad.GetTransform().SetLocalPosition(Vector3(0.0f));
        quad.GetTransform().SetLocalRotation(math::Identity());
        // The collider reads as none from now on, so this frame's queries skip it too.
        if (Collider* collider = quad.GetComponent<Collider>())
            world.Destroy(collider);
        object_ = &quad;
        transform_ = &quad.GetTransform();
        renderer_ = quad.GetComponent<MeshRenderer>();
        if (MeshRenderer* renderer = renderer_.Get()) {
            renderer->shadowCastingMode = ShadowCastingMode::Off;
            renderer->receiveShadows = false;
            renderer->lightProbeUsage = LightProbeUsage::Off;
            renderer->reflectionProbeUsage = ReflectionProbeUsage::Off;
            renderer->motionVectorGenerationMode = MotionVectorGenerationMode::ForceNoMotion;
            renderer->allowOcclusionWhenDynamic = false;
        }
    }
    if (material_)
        return true;
    Shader* shader = FindOverlayShader();
    if (!shader) {
        error = "no transparent shader to draw the fade overlay with";
        return false;
    }
    Material* material = Material::Create(world, shader, materialName);
    material_ = material;
    // Alpha starts at 0 whatever the caller's colour holds, so nothing tints the view before Apply
    // sets a real alpha.
    if (material->HasProperty(Material::ColorId()))
        material->SetColor(Material::ColorId(), Color(color.r, color.g, color.b, 0.0f));
    if (MeshRenderer* renderer = renderer_.Get())
        renderer->SetSharedMaterial(material);
    return true;
}

void ViewFadeOverlay::Place(const Camera* camera, float distance, float padding, float widthCompensation) {
    Transform* overlay = transform_.Get();
    if (!overlay)
        return;
    // The size below is proportional to the distance, so a distance of zero would shrink the
    // height to nothing.
    distance = std::max(distance, 0.02f);
    overlay->SetLocalPosition({0.0f, 0.0f, distance});
    overlay->SetLocalRotation(math::Identity());
    const float halfFieldOfView = camera ? camera->fieldOfView * 0.5f * Deg2Rad : Pi / 4.0f;
    const float aspect = camera && camera->aspect > 0.0f ? camera->aspect : 1.6f;
    const float halfHeight = distance * std::tan(halfFieldOfView);
    const float grow = 1.0f + padding;
    // Doubling turns half extents into full ones, and the compensation is added before the padding
    // factor, so it grows too. With distance 0.5, 90 degrees, aspect 1.6, compensation 0.03 and
    // padding 0.1, halfHeight is 0.5, the width 2 * (0.8 + 0.03) * 1.1 = 1.826 and the height 1.1.
    overlay->SetLocalScale(
        {2.0f * (aspect * halfHeight + widthCompensation) * grow, 2.0f * halfHeight * grow, 1.0f});
}

void ViewFadeOverlay::Apply(const Color& color, float alpha) {
    MeshRenderer* renderer = renderer_.Get();
    if (!renderer)
        return;
    const bool visible = alpha > 0.001f;
    if (renderer->Enabled() != visible)
        renderer->SetEnabled(visible);
    // The colour is written even while the renderer is off, so the material matches the latest
    // call.
    Material* material = material_.Get();
    if (material && material->HasProperty(Material::ColorId()))
        material->SetColor(Material::ColorId(), Color(color.r, color.g, color.b, alpha));
}

} // namespace bl

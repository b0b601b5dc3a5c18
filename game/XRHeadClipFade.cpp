/*
 * Turns the distance between the head and nearby colliders into the alpha of a quad held in front
 * of the camera. Each late update sizes the quad to the camera's view, runs one sphere query,
 * moves currentAlpha_ toward the result and writes it to the material. ResolveReferences has to
 * run before EnsureOverlay, because the quad is parented to the head found there. Both leave alone
 * what already exists, so the callbacks can repeat them.
 */
#include "game/XRHeadClipFade.h"

#include "engine/assembly/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Shader.h"
#include "game/OverlayShader.h"

#include <cmath>
#include <span>

namespace bl {

int XRHeadClipFade::ColorId() {
    static const int id = Shader::PropertyToId("_Color");
    return id;
}

void XRHeadClipFade::OnCreate() {
    ResolveReferences();
    EnsureOverlay();
    ApplyOverlayAlpha(0.0f);
}

void XRHeadClipFade::OnEnable() {
    ResolveReferences();
    EnsureOverlay();
    ApplyOverlayAlpha(currentAlpha_);
}

void XRHeadClipFade::OnDisable() {
    ApplyOverlayAlpha(0.0f);
}

void XRHeadClipFade::OnLateUpdate() {
    ResolveReferences();
    EnsureOverlay();
    // Without a head or a renderer the frame is skipped and currentAlpha_ keeps its value.
    if (!headTransform || !overlayRenderer_)
        return;
    UpdateOverlayPlacement();
    const float target = EvaluateTargetAlpha();
    // Speeds are alpha per second: with fadeInSpeed 10 the way from 0 to 1 takes about 0.1 s
    // whatever the frame rate.
    const float speed = target > currentAlpha_ ? fadeInSpeed : fadeOutSpeed;
    currentAlpha_ = math::MoveTowards(currentAlpha_, target, speed * Time::DeltaTime());
    ApplyOverlayAlpha(currentAlpha_);
}

void XRHeadClipFade::ResolveReferences() {
    if (!headTransform) {
        if (Camera* main = Camera::Main())
            headTransform = &main->GetTransform();
    }
    if (!ignoreRoot)
        ignoreRoot = &GetTransform();
    Transform* head = headTransform.Get();
    if (!head)
        return;
    // The cached camera is compared with the head on each call, so assigning another headTransform
    // also switches the camera that sizes the quad.
    Camera* camera = headCamera_.Get();
    if (!camera || &camera->GetTransform() != head)
        headCamera_ = head->GetGameObject().GetComponent<Camera>();
}

// Quad and material are guarded separately: when no shader is found the quad stays, and the next
// call tries the material again.
void XRHeadClipFade::EnsureOverlay() {
    Transform* head = headTransform.Get();
    if (!head)
        return;
    if (!overlayObject_) {
        GameObject& quad = Primitives::Create(PrimitiveType::Quad, "XRHeadClipFadeOverlay");
        quad.GetTransform().SetParent(head, false);
        // The overlay must never fade the view by itself. The collider reads as none from now on,
        // so this frame's query skips it too.
        if (Collider* collider = quad.GetComponent<Collider>())
            World::Current().Destroy(collider);
        overlayObject_ = &quad;
        overlayTransform_ = &quad.GetTransform();
        overlayRenderer_ = quad.GetComponent<MeshRenderer>();
        ConfigureOverlayRenderer();
    }
    if (overlayMaterial_)
        return;
    Shader* shader = FindOverlayShader();
    if (!shader) {
        Log::Error("XRHeadClipFade on '" + ObjectName() +
                       "' could not find a usable transparent shader for the fade overlay.",
                   this);
        return;
    }
    Material* material = Material::Create(shader, "XRHeadClipFadeMaterial");
    overlayMaterial_ = material;
    if (material->HasProperty(ColorId()))
        material->SetColor(ColorId(), Color(fadeColor.r, fadeColor.g, fadeColor.b, 0.0f));
    if (MeshRenderer* renderer = overlayRenderer_.Get())
        renderer->SetSharedMaterial(material);
}

void XRHeadClipFade::ConfigureOverlayRenderer() {
    MeshRenderer* renderer = overlayRenderer_.Get();
    if (!renderer)
        return;
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    renderer->receiveShadows = false;
    renderer->lightProbeUsage = LightProbeUsage::Off;
    renderer->reflectionProbeUsage = ReflectionProbeUsage::Off;
    renderer->motionVectorGenerationMode = MotionVectorGenerationMode::ForceNoMotion;
    renderer->allowOcclusionWhenDynamic = false;
}

// Leaves currentAlpha_ untouched, which lets OnCreate and OnDisable hide the quad by passing 0.
void XRHeadClipFade::ApplyOverlayAlpha(float alpha) {
    MeshRenderer* renderer = overlayRenderer_.Get();
    if (!renderer)
        return;
    // At 0.001 or below the renderer is switched off, so an invisible quad is not drawn across the
    // whole view.
    const bool visible = alpha > 0.001f;
    if (renderer->Enabled() != visible)
        renderer->SetEnabled(visible);
    Material* material = overlayMaterial_.Get();
    if (material && material->HasProperty(ColorId()))
        material->SetColor(ColorId(), Color(fadeColor.r, fadeColor.g, fadeColor.b, alpha));
}

// Null counts as ignored, so the caller can use a hit that passes without checking it again.
bool XRHeadClipFade::ShouldIgnoreCollider(const Collider* hitCollider) const {
    if (!hitCollider)
        return true;
    const Transform* root = ignoreRoot.Get();
    if (!root)
        return false;
    return hitCollider->GetTransform().IsChildOf(*root);
}

float XRHeadClipFade::EvaluateTargetAlpha() {
    const Transform* head = headTransform.Get();
    if (!head)
        return 0.0f;
    const Vector3 p = head->Position();
    const float startDistance = std::max(fadeStartDistance, 0.0f);
    const float queryRadius = headRadius + startDistance;
    // Just the first count entries belong to this query. Colliders under ignoreRoot are filtered
    // afterwards, so they take up slots too.
    const int count = Physics::OverlapSphere(p, queryRadius, std::span<Collider*>(overlapResults_),
                                             blockingLayers, triggerInteraction);
    float strongest = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Collider* hit = overlapResults_[static_cast<std::size_t>(i)];
        if (ShouldIgnoreCollider(hit))
            continue;
        // Negative once the closest point lies inside the head sphere; Clamp01 then gives 0 and
        // closeness is 1.
        const float gap = glm::length(p - hit->ClosestPoint(p)) - headRadius;
        float closeness;
        // Without a start distance there is nothing to divide by, so the target switches straight
        // from 0 to 1 on contact.
        if (fadeStartDistance <= 0.0f)
            closeness = gap <= 0.0f ? 1.0f : 0.0f;
        else
            closeness = 1.0f - math::Clamp01(gap / fadeStartDistance);
        strongest = std::max(strongest, closeness);
    }
    return strongest * maxAlpha;
}

// Fits the quad to the view frustum at its distance. For distance 0.06, a 90 degree field of view,
// aspect 1.6, compensation 0.032 and padding 0.15, the half height is 0.06, the height 2 * 0.06 *
// 1.15 = 0.138 and the width 2 * (0.096 + 0.032) * 1.15 = 0.2944. Those angle and aspect values
// are also the fallback without a camera.
void XRHeadClipFade::UpdateOverlayPlacement() {
    Transform* overlay = overlayTransform_.Get();
    if (!overlay)
        return;
    const float distance = std::max(overlayDistance, 0.02f);
    overlay->SetLocalPosition({0.0f, 0.0f, distance});
    overlay->SetLocalRotation(math::Identity());
    const Camera* camera = headCamera_.Get();
    const float halfFieldOfView = camera ? camera->fieldOfView * 0.5f * Deg2Rad : Pi / 4.0f;
    const float aspect = camera && camera->aspect > 0.0f ? camera->aspect : 1.6f;
    const float halfHeight = distance * std::tan(halfFieldOfView);
    // The setting is a lower bound: an eye separation of 0.07 raises 0.032 to 0.035, while 0.06
    // leaves it as it is.
    float compensation = stereoWidthCompensation;
    if (camera && camera->stereoEnabled)
        compensation = std::max(compensation, camera->stereoSeparation * 0.5f);
    const float grow = 1.0f + overlayPadding;
    overlay->SetLocalScale(
        {2.0f * (aspect * halfHeight + compensation) * grow, 2.0f * halfHeight * grow, 1.0f});
}

// fadeStartDistance is not raised here; EvaluateTargetAlpha handles zero and negative values
// itself.
void XRHeadClipFade::OnValidate() {
    headRadius = std::max(headRadius, 0.01f);
    fadeInSpeed = std::max(fadeInSpeed, 0.01f);
    fadeOutSpeed = std::max(fadeOutSpeed, 0.01f);
    overlayDistance = std::max(overlayDistance, 0.02f);
    overlayPadding = std::max(overlayPadding, 0.0f);
    stereoWidthCompensation = std::max(stereoWidthCompensation, 0.0f);
    Material* material = overlayMaterial_.Get();
    if (material && material->HasProperty(ColorId()))
        material->SetColor(ColorId(), Color(fadeColor.r, fadeColor.g, fadeColor.b, currentAlpha_));
}

// The minimums given here for the fields that OnValidate raises equal its own, so change both
// together.
void XRHeadClipFade::Reflect(TypeBuilder<XRHeadClipFade>& type) {
    type.Field("headTransform", &XRHeadClipFade::headTransform, {.group = "References"})
        .Field("ignoreRoot", &XRHeadClipFade::ignoreRoot, {.group = "References"})
        .LayerMaskField("blockingLayers", &XRHeadClipFade::blockingLayers, {.group = "Detection"})
        .Field("headRadius", &XRHeadClipFade::headRadius,
               {.group = "Detection", .limit = FieldLimit::Min(0.01)})
        .Field("fadeStartDistance", &XRHeadClipFade::fadeStartDistance,
               {.group = "Detection", .limit = FieldLimit::Min(0)})
        .EnumField("triggerInteraction", &XRHeadClipFade::triggerInteraction,
                   {{"UseGlobal", static_cast<int>(QueryTriggerInteraction::UseGlobal)},
                    {"Ignore", static_cast<int>(QueryTriggerInteraction::Ignore)},
                    {"Collide", static_cast<int>(QueryTriggerInteraction::Collide)}},
                   {.group = "Detection"})
        .Field("fadeColor", &XRHeadClipFade::fadeColor, {.group = "Fade"})
        .Field("maxAlpha", &XRHeadClipFade::maxAlpha, {.group = "Fade", .limit = FieldLimit::Range(0, 1)})
        .Field("fadeInSpeed", &XRHeadClipFade::fadeInSpeed, {.group = "Fade", .limit = FieldLimit::Min(0.01)})
        .Field("fadeOutSpeed", &XRHeadClipFade::fadeOutSpeed,
               {.group = "Fade", .limit = FieldLimit::Min(0.01)})
        .Field("overlayDistance", &XRHeadClipFade::overlayDistance,
               {.group = "Overlay", .limit = FieldLimit::Min(0.02)})
        .Field("overlayPadding", &XRHeadClipFade::overlayPadding,
               {.group = "Overlay", .limit = FieldLimit::Min(0)})
        .Field("stereoWidthCompensation", &XRHeadClipFade::stereoWidthCompensation,
               {.group = "Overlay", .limit = FieldLimit::Min(0)})
        .State("CurrentAlpha", &XRHeadClipFade::CurrentAlpha)
        .SinglePerObject();
}

} // namespace bl

/*
 * Fades a coloured overlay in front of the head according to how near the closest counted collider
 * is. Each late update resolves the head, its camera and the ignored root, makes sure the overlay
 * exists, places it, and turns one sphere query into a target alpha. currentAlpha_ moves toward
 * that target at a limited speed and is what the overlay shows. The order matters, because the
 * overlay is built on the resolved head and placed with the camera found there. Disabling applies
 * alpha 0 but keeps currentAlpha_, which enabling applies again.
 */
#include "game/XRHeadClipFade.h"

#include "engine/assembly/ViewFadeOverlay.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Shader.h"

#include <cmath>
#include <span>

namespace bl {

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

// With a frame of 0.02 s and the default speeds the alpha rises by at most 10 * 0.02 = 0.2 and
// falls by at most 7 * 0.02 = 0.14, so a full fade takes five frames in and eight frames out.
void XRHeadClipFade::OnLateUpdate(const Clock& clock) {
    ResolveReferences();
    EnsureOverlay();
    // Without a head or a renderer the alpha keeps its value, and the fade goes on from there once
    // both exist.
    if (!headTransform || !overlay_.Renderer())
        return;
    UpdateOverlayPlacement();
    const float target = EvaluateTargetAlpha();
    const float speed = target > currentAlpha_ ? fadeInSpeed : fadeOutSpeed;
    currentAlpha_ = math::MoveTowards(currentAlpha_, target, speed * clock.deltaTime);
    ApplyOverlayAlpha(currentAlpha_);
}

void XRHeadClipFade::ResolveReferences() {
    if (!headTransform) {
        if (Camera* main = Camera::Main(GetWorld()))
            headTransform = &main->GetTransform();
    }
    if (!ignoreRoot)
        ignoreRoot = &GetTransform();
    Transform* head = headTransform.Get();
    if (!head)
        return;
    // The camera is matched by its transform, so a newly assigned headTransform replaces the
    // camera of the old head at the next call.
    Camera* camera = headCamera_.Get();
    if (!camera || &camera->GetTransform() != head)
        headCamera_ = head->GetGameObject().GetComponent<Camera>();
}

void XRHeadClipFade::EnsureOverlay() {
    Transform* head = headTransform.Get();
    if (!head)
        return;
    std::string error;
    // Tried again at every call, so that a shader that appears later is taken.
    if (!overlay_.Ensure(GetWorld(), *head, "XRHeadClipFadeOverlay", "XRHeadClipFadeMaterial", fadeColor, error))
        Log::Error("XRHeadClipFade on '" + ObjectName() +
                       "' could not find a usable transparent shader for the fade overlay.",
                   this);
}

void XRHeadClipFade::ApplyOverlayAlpha(float alpha) {
    overlay_.Apply(fadeColor, alpha);
}

// A null entry counts as ignored, which keeps EvaluateTargetAlpha from dereferencing it. With no
// root, every other collider counts.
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
    const int count = Physics::OverlapSphere(GetWorld(), p, queryRadius, std::span<Collider*>(overlapResults_),
                                             blockingLayers, triggerInteraction);
    float strongest = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Collider* hit = overlapResults_[static_cast<std::size_t>(i)];
        if (ShouldIgnoreCollider(hit))
            continue;
        const float gap = glm::length(p - hit->ClosestPoint(p)) - headRadius;
        float closeness;
        // Without a fade band the result is a step at the sphere's surface, and the division below
        // is not reached with a zero divisor.
        if (fadeStartDistance <= 0.0f)
            closeness = gap <= 0.0f ? 1.0f : 0.0f;
        else
            closeness = 1.0f - math::Clamp01(gap / fadeStartDistance);
        strongest = std::max(strongest, closeness);
    }
    return strongest * maxAlpha;
}

// A stereo separation of 0.07 m gives 0.035 m, which wins over the default 0.032 m; a separation
// of 0.06 m gives 0.030 m and the default stays.
void XRHeadClipFade::UpdateOverlayPlacement() {
    const Camera* camera = headCamera_.Get();
    // Each eye sees past the head's centre by half the eyes' separation: the quad is that much
    // wider on both sides.
    float compensation = stereoWidthCompensation;
    if (camera && camera->stereoEnabled)
        compensation = std::max(compensation, camera->stereoSeparation * 0.5f);
    overlay_.Place(camera, overlayDistance, overlayPadding, compensation);
}

// fadeStartDistance is not raised here, since EvaluateTargetAlpha treats zero and negative values
// as no fade band.
void XRHeadClipFade::OnValidate() {
    headRadius = std::max(headRadius, 0.01f);
    fadeInSpeed = std::max(fadeInSpeed, 0.01f);
    fadeOutSpeed = std::max(fadeOutSpeed, 0.01f);
    overlayDistance = std::max(overlayDistance, 0.02f);
    overlayPadding = std::max(overlayPadding, 0.0f);
    stereoWidthCompensation = std::max(stereoWidthCompensation, 0.0f);
    // The material may not exist yet when values are edited. The alpha comes from currentAlpha_
    // and not from fadeColor, so editing the colour does not disturb a running fade.
    if (Material* material = overlay_.OverlayMaterial(); material && material->HasProperty(Material::ColorId()))
        material->SetColor(Material::ColorId(), Color(fadeColor.r, fadeColor.g, fadeColor.b, currentAlpha_));
}

// The lower limits of the speeds, the radius and the overlay sizes repeat the minimums in
// OnValidate, so a change to one belongs in the other as well.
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

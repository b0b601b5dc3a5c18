#pragma once
#include "engine/assembly/ViewFadeOverlay.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <array>

namespace bl {

class Collider;

/// Keeps the player from looking through geometry by pushing the head into it: the head is a
/// small sphere, and as colliders come near it a coloured quad just in front of the head camera
/// fades in, covering the whole view (stereo included) when they touch or enter the sphere. The
/// overlay is built once at run time as a child of the head and never destroyed by this
/// component. Runs after all per-frame updates, when the head pose of the frame is final; the
/// per-frame path allocates nothing.
class XRHeadClipFade : public Component {
public:
    /// Number of colliders one overlap query reports at most.
    static constexpr int MaxOverlaps = 32;

    /// = none: the main camera's transform. The head; the sphere is centred on it and the overlay
    /// is its child.
    Ref<Transform> headTransform;
    /// = none: this component's transform. Colliders on it or below it never count.
    Ref<Transform> ignoreRoot;
    /// = all layers. Layers whose colliders can fade the view.
    LayerMask blockingLayers = AllLayers;
    /// = 0.12. Radius of the head sphere, metres (at least 0.01).
    float headRadius = 0.12f;
    /// = 0.08. Gap beyond the head sphere at which the fade begins, metres (at least 0).
    float fadeStartDistance = 0.08f;
    /// = Ignore. How trigger volumes count in the query.
    QueryTriggerInteraction triggerInteraction = QueryTriggerInteraction::Ignore;
    /// = opaque black. Overlay colour; only red, green and blue are used.
    Color fadeColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// = 1. Highest overlay alpha, 0..1.
    float maxAlpha = 1.0f;
    /// = 10. Rise of the overlay alpha, per second (at least 0.01).
    float fadeInSpeed = 10.0f;
    /// = 7. Fall of the overlay alpha, per second (at least 0.01).
    float fadeOutSpeed = 7.0f;
    /// = 0.06. Distance of the overlay in front of the head, metres (at least 0.02).
    float overlayDistance = 0.06f;
    /// = 0.15. Extra size of the overlay beyond the view on both axes, fraction (at least 0).
    float overlayPadding = 0.15f;
    /// = 0.032. Extra half-width on each side for the offset of the two eyes, metres (at least 0).
    float stereoWidthCompensation = 0.032f;

    /// The alpha shown now.
    float CurrentAlpha() const { return currentAlpha_; }
    /// The camera on the head's object, if any.
    Camera* HeadCamera() const { return headCamera_.Get(); }
    /// The overlay quad, its renderer and its material, once built.
    GameObject* OverlayObject() const { return overlay_.Object(); }
    MeshRenderer* OverlayRenderer() const { return overlay_.Renderer(); }
    Material* OverlayMaterial() const { return overlay_.OverlayMaterial(); }

    /// After tuning values were edited: raises them to their minimums and refreshes the overlay
    /// colour with fadeColor and the current alpha.
    void OnValidate();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<XRHeadClipFade>& type);

private:
    void ResolveReferences();
    void EnsureOverlay();
    void UpdateOverlayPlacement();
    float EvaluateTargetAlpha();
    bool ShouldIgnoreCollider(const Collider* hitCollider) const;
    void ApplyOverlayAlpha(float alpha);

    // Scratch of the overlap query, valid only during the frame's evaluation; never reallocated.
    std::array<Collider*, MaxOverlaps> overlapResults_{};
    Ref<Camera> headCamera_;
    ViewFadeOverlay overlay_;
    float currentAlpha_ = 0.0f;
};

} // namespace bl

#include "game/UVFlashlight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/UVReactive.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace {

/// A hit this close to the target point is the surface that carries the point, not a shadow.
constexpr float OwnSurfaceTolerance = 0.1f;

} // namespace

void UVFlashlight::OnCreate() {
    ResolveGrabInteractable();
    EnsureAudioSource();
}

void UVFlashlight::OnEnable() {
    if (XRGrabInteractable* grab = grabInteractable_.Get()) {
        grab->activated.Add(this, &UVFlashlight::OnActivated);
        subscribedTo_ = grab;
    }
}

void UVFlashlight::OnStart() {
    // The torch begins dark and off whatever the scene left the light at.
    if (Light* beam = flashlightBeam.Get())
        beam->SetEnabled(false);
}

void UVFlashlight::OnUpdate(const Clock& /*clock*/) {
    if (!isOn_ || !flashlightBeam)
        return;
    const std::vector<Ref<UVReactive>>& all = UVReactive::All(GetWorld());
    for (std::size_t i = 0; i < all.size(); ++i)
        if (UVReactive* reactive = all[i].Get())
            reactive->SetRevealAmount(GetRevealAmount(*reactive));
}

void UVFlashlight::OnDisable() {
    if (XRGrabInteractable* grab = subscribedTo_.Get())
        grab->activated.Remove(this, &UVFlashlight::OnActivated);
    subscribedTo_.Reset();
    // The state and the light stay as they are: enabled again, a lit torch goes on lighting.
    ClearLitObjects();
}

float UVFlashlight::GetBeamStrengthAtPoint(const Vector3& targetPos, const Transform* targetRoot) const {
    const Light* beam = flashlightBeam.Get();
    if (!isOn_ || !beam)
        return 0.0f;
    const Transform& lens = beam->GetTransform();
    const Vector3 origin = lens.Position();
    const Vector3 axis = math::Normalize(lens.Forward());
    const Vector3 toTarget = targetPos - origin;

    const float depth = glm::dot(toTarget, axis);
    if (depth <= 0.0f || depth > range)
        return 0.0f;
    const float halfAngle = GetBeamHalfAngle();
    if (halfAngle <= 0.0f)
        return 0.0f;
    const float maxRadius = depth * std::tan(halfAngle * Deg2Rad);
    if (maxRadius <= 0.0f)
        return 0.0f;
    const float radial = std::sqrt(std::max(0.0f, glm::dot(toTarget, toTarget) - depth * depth));
    if (radial > maxRadius)
        return 0.0f;

    // Only points inside the cone get this far, so only they cost a physics query.
    RaycastHit hit;
    if (Physics::Linecast(GetWorld(), origin, targetPos, hit, AllLayers)) {
        const bool ownHierarchy =
            targetRoot && hit.collider && hit.collider->GetTransform().IsChildOf(*targetRoot);
        if (!ownHierarchy && glm::length(hit.point - targetPos) > OwnSurfaceTolerance)
            return 0.0f;
    }
    return EvaluateBeamProximity(radial, maxRadius);
}

float UVFlashlight::GetRevealAmount(const UVReactive& reactive) const {
    return GetBeamStrengthAtPoint(reactive.RevealPoint(), &reactive.GetTransform());
}

float UVFlashlight::GetBeamHalfAngle() const {
    const Light* beam = flashlightBeam.Get();
    if (beam && beam->type == LightType::Spot && beam->spotAngle > 0.0f)
        return beam->spotAngle * 0.5f;
    return coneAngle;
}

float UVFlashlight::EvaluateBeamProximity(float radialDistance, float maxRadiusAtDepth) const {
    const float t = radialDistance / maxRadiusAtDepth;
    const float x = math::Clamp01(1.0f - math::Clamp01(t));
    const float s = x * x * (3.0f - 2.0f * x);
    return std::pow(s, centerFocus);
}

void UVFlashlight::OnActivated(const ActivateEventArgs&) {
    isOn_ = !isOn_;
    if (Light* beam = flashlightBeam.Get())
        beam->SetEnabled(isOn_);
    if (!isOn_)
        ClearLitObjects();
    if (AudioSource* source = audioSource_.Get(); source && clickSound)
        source->PlayOneShot(clickSound, 1.0f);
}

void UVFlashlight::ClearLitObjects() {
    const std::vector<Ref<UVReactive>>& all = UVReactive::All(GetWorld());
    for (std::size_t i = 0; i < all.size(); ++i)
        if (UVReactive* reactive = all[i].Get())
            reactive->SetRevealAmount(0.0f);
}

void UVFlashlight::ResolveGrabInteractable() {
    grabInteractable_ = GetGameObject().GetComponent<XRGrabInteractable>();
}

void UVFlashlight::EnsureAudioSource() {
    if (AudioSource* existing = GetGameObject().GetComponent<AudioSource>()) {
        audioSource_ = existing;
        return;
    }
    AudioSource& source = GetGameObject().AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 1.0f;
    source.minDistance = 0.1f;
    source.maxDistance = 10.0f;
    source.rolloffMode = AudioRolloffMode::Logarithmic;
    audioSource_ = &source;
}

void UVFlashlight::Reflect(TypeBuilder<UVFlashlight>& type) {
    type.Field("flashlightBeam", &UVFlashlight::flashlightBeam)
        .Field("range", &UVFlashlight::range)
        .Field("coneAngle", &UVFlashlight::coneAngle)
        .Field("centerFocus", &UVFlashlight::centerFocus, {.limit = FieldLimit::Min(0.1)})
        .AssetField<AudioClip>("clickSound", &UVFlashlight::clickSound)
        .State("IsOn", &UVFlashlight::IsOn)
        .SinglePerObject()
        .Requires("XRGrabInteractable");
}

} // namespace bl

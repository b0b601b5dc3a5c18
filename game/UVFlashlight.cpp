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
    // The torch begins dark and off whatever the scene left the light at. Its beam is UV light
    // whatever the scene says, since only UV light lets the reveal shader show a mark (scenes
    // written before lights could say so keep their torch).
    if (Light* beam = flashlightBeam.Get()) {
        beam->SetEnabled(false);
        beam->ultraviolet = true;
    }
}

void UVFlashlight::OnUpdate(const Clock& /*clock*/) {
    if (!isOn_ || !flashlightBeam)
        return;
    // The lens and the cone are the same for every surface of the frame: measured once. The
    // surfaces in the cone then cost one fan of lines from the lens, cast together.
    const Beam beam = MeasureBeam();
    const std::vector<Ref<UVReactive>>& all = UVReactive::All(GetWorld());
    lit_.clear();
    directions_.clear();
    lengths_.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
        UVReactive* reactive = all[i].Get();
        if (!reactive)
            continue;
        Aim aim;
        if (!InCone(beam, reactive->RevealPoint(), aim)) {
            reactive->SetRevealAmount(0.0f);
            continue;
        }
        const float strength = EvaluateBeamProximity(aim.radial, aim.maxRadius);
        if (aim.distance <= OwnSurfaceTolerance) {
            reactive->SetRevealAmount(strength);
            continue;
        }
        lit_.push_back({reactive, strength});
        directions_.push_back(aim.direction);
        lengths_.push_back(aim.distance - OwnSurfaceTolerance);
    }
    if (lit_.empty())
        return;
    hits_.resize(lit_.size());
    Physics::RaycastFan(GetWorld(), beam.origin, directions_, lengths_, hits_, AllLayers,
                        QueryTriggerInteraction::Ignore);
    for (std::size_t k = 0; k < lit_.size(); ++k)
        lit_[k].surface->SetRevealAmount(Shadows(hits_[k], &lit_[k].surface->GetTransform()) ? 0.0f
                                                                                           : lit_[k].strength);
}

void UVFlashlight::OnDisable() {
    if (XRGrabInteractable* grab = subscribedTo_.Get())
        grab->activated.Remove(this, &UVFlashlight::OnActivated);
    subscribedTo_.Reset();
    // The state and the light stay as they are: enabled again, a lit torch goes on lighting.
    ClearLitObjects();
}

float UVFlashlight::GetBeamStrengthAtPoint(const Vector3& targetPos, const Transform* targetRoot) const {
    if (!isOn_ || !flashlightBeam)
        return 0.0f;
    return StrengthAt(MeasureBeam(), targetPos, targetRoot);
}

UVFlashlight::Beam UVFlashlight::MeasureBeam() const {
    const Transform& lens = flashlightBeam->GetTransform();
    const float halfAngle = GetBeamHalfAngle();
    return {lens.Position(), math::Normalize(lens.Forward()),
            halfAngle > 0.0f ? std::tan(halfAngle * Deg2Rad) : 0.0f};
}

bool UVFlashlight::InCone(const Beam& beam, const Vector3& targetPos, Aim& aim) const {
    const Vector3 toTarget = targetPos - beam.origin;
    const float depth = glm::dot(toTarget, beam.axis);
    if (depth <= 0.0f || depth > range)
        return false;
    aim.maxRadius = depth * beam.tanHalfAngle;
    if (!(aim.maxRadius > 0.0f))
        return false;
    const float distanceSquared = glm::dot(toTarget, toTarget);
    aim.radial = std::sqrt(std::max(0.0f, distanceSquared - depth * depth));
    if (aim.radial > aim.maxRadius)
        return false;
    aim.distance = std::sqrt(distanceSquared);
    aim.direction = toTarget / aim.distance;
    return true;
}

// Only a collider met more than OwnSurfaceTolerance before the point can shadow it, so the line
// stops there: it never walks into the surface that carries the point, nor into the wall or
// ceiling behind it, where most of a line's broadphase nodes would be. Whenever the whole line's
// nearest hit shadows, it is also the shorter line's nearest hit.
bool UVFlashlight::Shadows(const RaycastHit& hit, const Transform* targetRoot) {
    if (!hit.collider)
        return false;
    return !(targetRoot && hit.collider->GetTransform().IsChildOf(*targetRoot));
}

float UVFlashlight::StrengthAt(const Beam& beam, const Vector3& targetPos, const Transform* targetRoot) const {
    Aim aim;
    if (!InCone(beam, targetPos, aim))
        return 0.0f;
    // Only points inside the cone get this far, so only they cost a physics query.
    if (aim.distance > OwnSurfaceTolerance) {
        RaycastHit hit;
        if (Physics::Raycast(GetWorld(), beam.origin, aim.direction, hit, aim.distance - OwnSurfaceTolerance,
                             AllLayers, QueryTriggerInteraction::Ignore) &&
            Shadows(hit, targetRoot))
            return 0.0f;
    }
    return EvaluateBeamProximity(aim.radial, aim.maxRadius);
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
    // The default focus is a square root away from a general power, which costs several times more.
    return centerFocus == 1.5f ? s * std::sqrt(s) : std::pow(s, centerFocus);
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

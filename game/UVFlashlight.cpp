#include "game/UVFlashlight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/UVReactive.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bl {
namespace {

/// A hit this close to the target point is the surface that carries the point, not a shadow.
constexpr float OwnSurfaceTolerance = 0.1f;

} // namespace

void UVFlashlight::OnCreate() {
    surfaces_ = &UVReactive::All(GetWorld());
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
    // surfaces' points are gathered into blocks of four, whose cone tests (two square roots and
    // four divisions a surface, the bulk of the frame's arithmetic) run four at a time; the
    // surfaces in the cone then cost one fan of lines from the lens, cast together.
    const Beam beam = MeasureBeam();
    const std::vector<Ref<UVReactive>>& all = *surfaces_;
    const std::size_t count = all.size();
    const std::size_t blocks = (count + 3) / 4;
    // Sized once for every surface, so that the walk writes in place.
    if (seen_.size() < count) {
        seen_.resize(count);
        lit_.resize(count);
        directions_.resize(count);
        lengths_.resize(count);
        hits_.resize(count);
    }
    if (points_.size() < blocks) {
        points_.resize(blocks);
        cones_.resize(blocks);
    }
    for (std::size_t i = 0; i < count; ++i) {
        UVReactive* reactive = all[i].Get();
        seen_[i] = reactive;
        const Vector3 point = reactive ? reactive->RevealPoint() : beam.origin;
        PointBlock& block = points_[i / 4];
        block.x[i % 4] = point.x;
        block.y[i % 4] = point.y;
        block.z[i % 4] = point.z;
    }
    for (std::size_t lane = count; lane < blocks * 4; ++lane) {
        PointBlock& block = points_[lane / 4];
        block.x[lane % 4] = beam.origin.x;
        block.y[lane % 4] = beam.origin.y;
        block.z[lane % 4] = beam.origin.z;
    }
    for (std::size_t b = 0; b < blocks; ++b)
        MeasureBlock(beam, range, points_[b], cones_[b]);
    const bool defaultFocus = centerFocus == 1.5f;
    std::size_t cast = 0;
    for (std::size_t i = 0; i < count; ++i) {
        UVReactive* reactive = seen_[i];
        if (!reactive)
            continue;
        const ConeBlock& cone = cones_[i / 4];
        const std::size_t lane = i % 4;
        if (!(cone.inside & (1 << lane))) {
            reactive->SetRevealAmount(0.0f);
            continue;
        }
        const float strength = defaultFocus ? cone.strength[lane] : std::pow(cone.shaped[lane], centerFocus);
        const float distance = cone.distance[lane];
        if (distance <= OwnSurfaceTolerance) {
            reactive->SetRevealAmount(strength);
            continue;
        }
        lit_[cast] = {reactive, strength};
        directions_[cast] = Vector3(cone.dx[lane], cone.dy[lane], cone.dz[lane]);
        lengths_[cast] = distance - OwnSurfaceTolerance;
        ++cast;
    }
    if (cast == 0)
        return;
    const std::span<RaycastHit> hits(hits_.data(), cast);
    Physics::RaycastFan(GetWorld(), beam.origin, std::span<const Vector3>(directions_.data(), cast),
                        std::span<const float>(lengths_.data(), cast), hits, AllLayers,
                        QueryTriggerInteraction::Ignore);
    for (std::size_t k = 0; k < cast; ++k) {
        UVReactive& surface = *lit_[k].surface;
        // Most lines meet nothing: the surface's transform is reached only for a hit.
        surface.SetRevealAmount(hits[k].collider && Shadows(hits[k], &surface.GetTransform()) ? 0.0f
                                                                                          : lit_[k].strength);
    }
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
    // spotAngle is the full opening, so 60 gives 30; coneAngle is already a half-angle.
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

// Each lane performs the operations of InCone and EvaluateBeamProximity in their order, and
// packed square roots and divisions round exactly as single ones do, so a surface measured in a
// block gets, bit for bit, what GetBeamStrengthAtPoint computes for it alone. Every lane is
// computed; the inside bits say which results count. For a lane inside the cone the ratio of
// radial distance to cone radius lies in 0..1, where the clamps change nothing.
void UVFlashlight::MeasureBlock(const Beam& beam, float range, const PointBlock& points, ConeBlock& out) {
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 tx = _mm_sub_ps(_mm_load_ps(points.x), _mm_set1_ps(beam.origin.x));
    const __m128 ty = _mm_sub_ps(_mm_load_ps(points.y), _mm_set1_ps(beam.origin.y));
    const __m128 tz = _mm_sub_ps(_mm_load_ps(points.z), _mm_set1_ps(beam.origin.z));
    const __m128 depth =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, _mm_set1_ps(beam.axis.x)), _mm_mul_ps(ty, _mm_set1_ps(beam.axis.y))),
                   _mm_mul_ps(tz, _mm_set1_ps(beam.axis.z)));
    const __m128 maxRadius = _mm_mul_ps(depth, _mm_set1_ps(beam.tanHalfAngle));
    const __m128 distanceSquared =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, tx), _mm_mul_ps(ty, ty)), _mm_mul_ps(tz, tz));
    // max(v, 0) picks v only when v > 0, as std::max(0, v) does.
    const __m128 radial =
        _mm_sqrt_ps(_mm_max_ps(_mm_sub_ps(distanceSquared, _mm_mul_ps(depth, depth)), zero));
    __m128 inside = _mm_andnot_ps(_mm_cmple_ps(depth, zero), _mm_cmpgt_ps(maxRadius, zero));
    inside = _mm_andnot_ps(_mm_cmpgt_ps(depth, _mm_set1_ps(range)), inside);
    inside = _mm_andnot_ps(_mm_cmpgt_ps(radial, maxRadius), inside);
    out.inside = _mm_movemask_ps(inside);
    const __m128 distance = _mm_sqrt_ps(distanceSquared);
    _mm_store_ps(out.distance, distance);
    _mm_store_ps(out.dx, _mm_div_ps(tx, distance));
    _mm_store_ps(out.dy, _mm_div_ps(ty, distance));
    _mm_store_ps(out.dz, _mm_div_ps(tz, distance));
    const __m128 share = _mm_min_ps(_mm_max_ps(_mm_div_ps(radial, maxRadius), zero), one);
    const __m128 x = _mm_min_ps(_mm_max_ps(_mm_sub_ps(one, share), zero), one);
    const __m128 shaped = _mm_mul_ps(_mm_mul_ps(x, x), _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(_mm_set1_ps(2.0f), x)));
    _mm_store_ps(out.shaped, shaped);
    _mm_store_ps(out.strength, _mm_mul_ps(shaped, _mm_sqrt_ps(shaped)));
#else
    out.inside = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const Vector3 toTarget = Vector3(points.x[lane], points.y[lane], points.z[lane]) - beam.origin;
        const float depth = glm::dot(toTarget, beam.axis);
        const float maxRadius = depth * beam.tanHalfAngle;
        const float distanceSquared = glm::dot(toTarget, toTarget);
        const float radial = std::sqrt(std::max(0.0f, distanceSquared - depth * depth));
        if (!(depth <= 0.0f) && !(depth > range) && maxRadius > 0.0f && !(radial > maxRadius))
            out.inside |= 1 << lane;
        const float distance = std::sqrt(distanceSquared);
        out.distance[lane] = distance;
        out.dx[lane] = toTarget.x / distance;
        out.dy[lane] = toTarget.y / distance;
        out.dz[lane] = toTarget.z / distance;
        const float x = math::Clamp01(1.0f - math::Clamp01(radial / maxRadius));
        const float shaped = x * x * (3.0f - 2.0f * x);
        out.shaped[lane] = shaped;
        out.strength[lane] = shaped * std::sqrt(shaped);
    }
#endif
}

void UVFlashlight::OnActivated(const ActivateEventArgs&) {
    isOn_ = !isOn_;
    if (Light* beam = flashlightBeam.Get())
        beam->SetEnabled(isOn_);
    // OnUpdate returns early while off and would leave the last targets standing.
    if (!isOn_)
        ClearLitObjects();
    if (AudioSource* source = audioSource_.Get(); source && clickSound)
        source->PlayOneShot(clickSound, 1.0f);
}

void UVFlashlight::ClearLitObjects() {
    const std::vector<Ref<UVReactive>>& all = *surfaces_;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (UVReactive* reactive = all[i].Get())
            reactive->SetRevealAmount(0.0f);
}

void UVFlashlight::ResolveGrabInteractable() {
    grabInteractable_ = GetGameObject().GetComponent<XRGrabInteractable>();
}

void UVFlashlight::EnsureAudioSource() {
    // An existing source keeps its own settings; those below go only to one made here.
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

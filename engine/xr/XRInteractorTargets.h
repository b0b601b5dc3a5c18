#pragma once
/// Target finding shared by the touching and pointing interactors.
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

#include <vector>

namespace bl {

class XRBaseInteractable;
class XRInteractionManager;
struct XRRayHit;

namespace xr {

/// Appends the interactables of `manager` whose colliders overlap the sphere (trigger colliders
/// included), nearest first. Allocates nothing in steady state.
void OverlapTargets(const XRInteractionManager& manager, const Vector3& center, float radius, LayerMask mask,
                    std::vector<XRBaseInteractable*>& targets);

/// Casts a ray against solid colliders; on a hit fills `hit` (with the owning interactable of
/// `manager`, if any) and appends that interactable to `targets`. False when nothing was hit.
bool RayTarget(const XRInteractionManager& manager, const Vector3& origin, const Vector3& direction,
               float maxDistance, LayerMask mask, XRRayHit& hit, std::vector<XRBaseInteractable*>& targets);

} // namespace xr
} // namespace bl

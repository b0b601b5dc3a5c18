/*
 * Turns physics queries into lists of interactables: the manager maps the colliders found to their
 * owners, which are appended to the caller's list without clearing it.
 */
#include "engine/xr/XRInteractorTargets.h"

#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XRRayInteractor.h"

#include <algorithm>
#include <array>

namespace bl::xr {

void OverlapTargets(const XRInteractionManager& manager, const Vector3& center, float radius, LayerMask mask,
                    std::vector<XRBaseInteractable*>& targets) {
    // At most 64 colliders are taken from one query; the fixed array keeps the search off the
    // heap.
    std::array<Collider*, 64> found{};
    const int count = Physics::OverlapSphere(manager.GetWorld(), center, radius, found, mask, QueryTriggerInteraction::Collide);
    // The list may already hold entries from the caller. Those before `first` are neither compared
    // nor reordered.
    const std::size_t first = targets.size();
    for (int i = 0; i < count; ++i) {
        // One interactable can own several of the colliders found, so it is added only at its
        // first.
        XRBaseInteractable* owner = manager.InteractableForCollider(*found[i]);
        if (owner && std::find(targets.begin() + static_cast<std::ptrdiff_t>(first), targets.end(), owner) ==
                         targets.end())
            targets.push_back(owner);
    }
    if (targets.size() - first < 2)
        return;
    // Few targets overlap at once: an insertion sort on cached distances needs no buffer.
    std::array<float, 64> distances{};
    const std::size_t n = std::min<std::size_t>(targets.size() - first, distances.size());
    for (std::size_t i = 0; i < n; ++i)
        distances[i] = targets[first + i]->DistanceSquaredTo(center);
    // Distances and targets are swapped in step, so index j keeps meaning the same target in both.
    // Distances 4, 1, 2 become 1, 4, 2 and then 1, 2, 4.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i; j > 0 && distances[j] < distances[j - 1]; --j) {
            std::swap(distances[j], distances[j - 1]);
            std::swap(targets[first + j], targets[first + j - 1]);
        }
}

bool RayTarget(const XRInteractionManager& manager, const Vector3& origin, const Vector3& direction,
               float maxDistance, LayerMask mask, XRRayHit& hit, std::vector<XRBaseInteractable*>& targets) {
    RaycastHit raycast;
    if (!Physics::Raycast(manager.GetWorld(), origin, direction, raycast, maxDistance, mask, QueryTriggerInteraction::Ignore)) {
        hit = XRRayHit{};
        return false;
    }
    hit.point = raycast.point;
    hit.normal = raycast.normal;
    hit.distance = raycast.distance;
    // A collider without an interactable still counts as a hit: the result is true and `targets`
    // is unchanged, which lets callers end a ray at a plain wall.
    hit.interactable = raycast.collider ? manager.InteractableForCollider(*raycast.collider) : nullptr;
    if (XRBaseInteractable* owner = hit.interactable.Get())
        targets.push_back(owner);
    return true;
}

} // namespace bl::xr

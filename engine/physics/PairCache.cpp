/*
 * Extends Bullet's hashed pair cache with a pair count per proxy, so that one proxy's pairs can be
 * cleaned and removed without walking the whole pair array. Cleaning a proxy searches the
 * broadphase trees for its partners and remembers them; a following removal for the same proxy
 * reuses that list. When the search does not account for the full count, or no such cleaning came
 * first, Bullet's own walks do the work.
 */
#include "engine/physics/PairCache.h"

#include <algorithm>

namespace bl::physics {

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    // The array grows only for a new pair; a duplicate or a filtered pair leaves the counts alone.
    if (getNumOverlappingPairs() > before) {
        ++counts_[proxy0];
        ++counts_[proxy1];
    }
    return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                       btDispatcher* dispatcher) {
    const int before = getNumOverlappingPairs();
    void* data = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    if (getNumOverlappingPairs() < before) {
        Drop(proxy0);
        Drop(proxy1);
    }
    return data;
}

void PairCache::Drop(const btBroadphaseProxy* proxy) {
    const auto found = counts_.find(proxy);
    // Entries go at zero, so the map keeps no key for a proxy without pairs.
    if (found != counts_.end() && --found->second <= 0)
        counts_.erase(found);
}

bool PairCache::FindPlaces(btBroadphaseProxy* proxy) {
    places_.clear();
    partners_.clear();
    const auto found = counts_.find(proxy);
    const int expected = found == counts_.end() ? 0 : found->second;
    // No pairs is a successful search with empty lists.
    if (expected == 0)
        return true;
    if (!broadphase)
        return false;
    const btDbvtVolume& volume = static_cast<btDbvtProxy*>(proxy)->leaf->volume;
    // The count is above zero, so the array has a first element; subtracting it from a found
    // pair's address gives that pair's index.
    const btBroadphasePair* first = &getOverlappingPairArray()[0];
    for (const btDbvt& tree : broadphase->m_sets) {
        if (!tree.m_root)
            continue;
        stack_.resize(0);
        stack_.push_back(tree.m_root);
        while (stack_.size() > 0) {
            const btDbvtNode* node = stack_[stack_.size() - 1];
            stack_.pop_back();
            // Pairs can outlast the overlap of their volumes, and this search misses those; the
            // count check at the end catches it.
            if (!Intersect(node->volume, volume))
                continue;
            if (node->isinternal()) {
                stack_.push_back(node->childs[0]);
                stack_.push_back(node->childs[1]);
                continue;
            }
            auto* other = static_cast<btBroadphaseProxy*>(node->data);
            if (other == proxy)
                continue;
            if (const btBroadphasePair* pair = findPair(proxy, other)) {
                places_.push_back(static_cast<int>(pair - first));
                partners_.push_back(other);
            }
        }
    }
    if (static_cast<int>(places_.size()) != expected)
        return false;
    // The trees yield partners in their own order, while the callers need array order.
    std::sort(places_.begin(), places_.end());
    return true;
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    cleaned_ = nullptr;
    if (!FindPlaces(proxy)) {
        btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
        return;
    }
    // In the order of the array, as Bullet's walk; dropping algorithms moves no pair.
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int place : places_)
        cleanOverlappingPair(pairs[place], dispatcher);
    cleaned_ = proxy;
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (cleaned_ != proxy) {
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
        return;
    }
    cleaned_ = nullptr;
    places_.clear();
    // Places are looked up afresh from the partners, since the array may have changed after the
    // cleaning.
    const btBroadphasePair* first = getNumOverlappingPairs() ? &getOverlappingPairArray()[0] : nullptr;
    for (btBroadphaseProxy* other : partners_)
        if (const btBroadphasePair* pair = findPair(proxy, other))
            places_.push_back(static_cast<int>(pair - first));
    std::sort(places_.begin(), places_.end());
    // Bullet's walk goes up the array and removes each of the proxy's pairs it meets; a removal
    // moves the last pair into the freed place, which the walk then looks at again.
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    std::size_t front = 0, back = places_.size();
    while (front < back) {
        const int place = places_[front];
        const int last = pairs.size() - 1;
        // With 10 pairs and places 2, 5, 9, removing 2 moves pair 9 into place 2, so back drops
        // and 2 is handled again. Pair 8, not ours, then fills 2, and front moves on to 5.
        const bool lastIsOurs = back - front > 1 && places_[back - 1] == last;
        btBroadphasePair& pair = pairs[place];
        removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        if (lastIsOurs)
            --back; // its pair now sits at `place`, next in the walk
        else
            ++front;
    }
    partners_.clear();
}

} // namespace bl::physics

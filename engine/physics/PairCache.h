#pragma once
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <unordered_map>
#include <vector>

namespace bl::physics {

/// Bullet's hashed pair cache, whose removal of one proxy's pairs costs that proxy's pairs, not
/// every pair of the world: Bullet walks the whole pair array twice for each object taken out
/// (once to drop the pairs' algorithms, once to remove the pairs), which made unloading a scene
/// quadratic. A proxy's pairs are found through the broadphase's trees (a pair's two boxes met
/// when it was made) and checked against the count of pairs each proxy has; when the trees do
/// not find them all (a pair whose boxes parted, not yet tidied away) Bullet's walk does it.
/// Either way the algorithms are dropped, and the pairs removed, in the order Bullet's walks
/// take them, so that the pair array ends as Bullet leaves it.
class PairCache final : public btHashedOverlappingPairCache {
public:
    /// The broadphase whose trees hold the proxies (set before the first proxy is made).
    btDbvtBroadphase* broadphase = nullptr;

    /// As Bullet's, counting the pairs of each proxy.
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override;
    /// As Bullet's walks, in the time of the proxy's own pairs (see the class).
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    /// The places of a proxy's pairs in the pair array, ascending, into `places_`; false when
    /// the trees did not find them all.
    bool FindPlaces(btBroadphaseProxy* proxy);
    void Drop(const btBroadphaseProxy* proxy);

    /// Pairs per proxy, for proxies that have any.
    std::unordered_map<const btBroadphaseProxy*, int> counts_;
    std::vector<int> places_;
    /// The proxy whose pairs' algorithms were just dropped, with its partners (its removal
    /// follows, when its tree leaf is already gone).
    const btBroadphaseProxy* cleaned_ = nullptr;
    std::vector<btBroadphaseProxy*> partners_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
};

} // namespace bl::physics

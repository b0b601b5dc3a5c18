#pragma once
#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <vector>

namespace bl::physics {

class DynamicsWorld;

/// Bullet's collision dispatcher, which also keeps beside each of its contact manifolds what the
/// contact reports last read from it, and learns which manifolds a step may have changed: those of
/// the pairs its narrowphase processed (the others Bullet left alone, both sides at rest), new
/// ones and released ones. The reports then read only those, not every contact of the world.
class ContactDispatcher final : public btCollisionDispatcher {
public:
    /// What the reports last read from one manifold: the touching pair's key of each contact
    /// point, 0 for a point that does not count.
    struct Entry {
        std::array<std::uint64_t, MANIFOLD_CACHE_SIZE> keys{};
        /// Waiting in the touched list.
        bool touched = false;
    };

    explicit ContactDispatcher(btCollisionConfiguration* configuration);

    btPersistentManifold* getNewManifold(const btCollisionObject* body0, const btCollisionObject* body1) override;
    void releaseManifold(btPersistentManifold* manifold) override;
    /// Bullet's walk over the pairs, which passes by those the world marked resting (see
    /// DynamicsWorld::RestingPair): both sides rest, so the walk would do nothing with them.
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;

    /// While the world builds its islands, the manifolds are those not between two resting
    /// sides (parked bodies or static volumes): the island builder only passes those by.
    void BeginIslandView(const DynamicsWorld& world);
    void EndIslandView() { islandView_ = false; }
    /// Bullet's manifolds, or during the island view only those not between resting sides.
    int getNumManifolds() const override {
        return islandView_ ? static_cast<int>(restless_.size()) : btCollisionDispatcher::getNumManifolds();
    }
    btPersistentManifold* getManifoldByIndexInternal(int index) override {
        return islandView_ ? restless_[static_cast<std::size_t>(index)]
                           : btCollisionDispatcher::getManifoldByIndexInternal(index);
    }

    /// Beside the manifold of the same index (btPersistentManifold::m_index1a).
    Entry& EntryOf(const btPersistentManifold& manifold) { return entries_[manifold.m_index1a]; }
    /// Manifolds processed since the list was last taken (released ones are taken out).
    std::vector<btPersistentManifold*>& Touched() { return touched_; }
    /// Keys the released manifolds counted, one per counted point, since the list was last taken.
    std::vector<std::uint64_t>& ReleasedKeys() { return releasedKeys_; }

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    void MarkTouched(btPersistentManifold* manifold);

    std::vector<Entry> entries_;
    std::vector<btPersistentManifold*> touched_;
    std::vector<std::uint64_t> releasedKeys_;
    btManifoldArray pairManifolds_;
    /// The island view: the manifolds not between two resting sides, in Bullet's order, with the
    /// counts of manifold changes and of the world's parkings it was built at.
    std::vector<btPersistentManifold*> restless_;
    bool islandView_ = false;
    std::uint64_t manifoldChanges_ = 0;
    std::uint64_t viewManifoldChanges_ = ~std::uint64_t{0};
    std::uint64_t viewParkVersion_ = ~std::uint64_t{0};
};

} // namespace bl::physics

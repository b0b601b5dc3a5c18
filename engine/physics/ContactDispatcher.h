#pragma once
#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <vector>

namespace bl::physics {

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
};

} // namespace bl::physics

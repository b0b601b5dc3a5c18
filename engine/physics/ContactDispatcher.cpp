#include "engine/physics/ContactDispatcher.h"

#include "engine/physics/DynamicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>

#include <algorithm>

namespace bl::physics {

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
    setNearCallback(&ContactDispatcher::NearCallback);
    entries_.reserve(256);
    touched_.reserve(256);
    releasedKeys_.reserve(64);
    pairManifolds_.reserve(8);
}

btPersistentManifold* ContactDispatcher::getNewManifold(const btCollisionObject* body0,
                                                        const btCollisionObject* body1) {
    btPersistentManifold* manifold = btCollisionDispatcher::getNewManifold(body0, body1);
    ++manifoldChanges_;
    entries_.emplace_back();
    // A new manifold is read whoever made it: the step's continuous sweeps fill some of their own.
    MarkTouched(manifold);
    return manifold;
}

void ContactDispatcher::releaseManifold(btPersistentManifold* manifold) {
    const int index = manifold->m_index1a;
    ++manifoldChanges_;
    Entry& entry = entries_[index];
    for (std::uint64_t key : entry.keys)
        if (key)
            releasedKeys_.push_back(key);
    if (entry.touched)
        std::replace(touched_.begin(), touched_.end(), manifold, static_cast<btPersistentManifold*>(nullptr));
    // Bullet moves its last manifold into the freed place: so does the entry beside it.
    entries_[index] = entries_.back();
    entries_.pop_back();
    btCollisionDispatcher::releaseManifold(manifold);
}

void ContactDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                  const btDispatcherInfo& info, btDispatcher* dispatcher) {
    if (info.m_deterministicOverlappingPairs) {
        btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
        return;
    }
    // As Bullet's own walk (the near callback makes or drops no pair), in the same order.
    btNearCallback callback = getNearCallback();
    btBroadphasePairArray& pairs = pairCache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        if (!DynamicsWorld::RestingPair(pairs[i]))
            callback(pairs[i], *this, info);
}

void ContactDispatcher::BeginIslandView(const DynamicsWorld& world) {
    islandView_ = false;
    if (world.ParkedCount() == 0)
        return;
    if (viewManifoldChanges_ != manifoldChanges_ || viewParkVersion_ != world.ParkVersion()) {
        viewManifoldChanges_ = manifoldChanges_;
        viewParkVersion_ = world.ParkVersion();
        restless_.clear();
        const int count = btCollisionDispatcher::getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* manifold = btCollisionDispatcher::getManifoldByIndexInternal(i);
            if (!world.Resting(*manifold->getBody0()) || !world.Resting(*manifold->getBody1()))
                restless_.push_back(manifold);
        }
    }
    islandView_ = true;
}

void ContactDispatcher::MarkTouched(btPersistentManifold* manifold) {
    Entry& entry = EntryOf(*manifold);
    if (entry.touched)
        return;
    entry.touched = true;
    touched_.push_back(manifold);
}

void ContactDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
    auto& self = static_cast<ContactDispatcher&>(dispatcher);
    const auto* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Bullet leaves a pair alone when both sides rest, before any other test: most pairs of a
    // quiet room, answered here without a call.
    if (!object0->isActive() && !object1->isActive())
        return;
    // The default callback processes the pair exactly when this holds (it has no side effects).
    const bool processed = dispatcher.needsCollision(object0, object1);
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (!processed || !pair.m_algorithm)
        return;
    self.pairManifolds_.resize(0);
    pair.m_algorithm->getAllContactManifolds(self.pairManifolds_);
    for (int i = 0; i < self.pairManifolds_.size(); ++i)
        self.MarkTouched(self.pairManifolds_[i]);
}

} // namespace bl::physics

#include "engine/physics/PairCache.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using bl::physics::PairCache;

namespace {

/// Two broadphases fed the same boxes: one on the engine's pair cache, one on Bullet's own.
struct TwinBroadphases {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    PairCache cache;
    btDbvtBroadphase fast{&cache};
    btDbvtBroadphase plain;
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> proxies;

    TwinBroadphases() { cache.broadphase = &fast; }
    ~TwinBroadphases() {
        for (auto& [a, b] : proxies)
            if (a) {
                fast.destroyProxy(a, &dispatcher);
                plain.destroyProxy(b, &dispatcher);
            }
    }
    int Add(const btVector3& min, const btVector3& max) {
        proxies.emplace_back(fast.createProxy(min, max, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher),
                             plain.createProxy(min, max, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
        return static_cast<int>(proxies.size()) - 1;
    }
    /// As the world takes an object out: its pairs' algorithms dropped, then the proxy.
    void Remove(int index) {
        auto& [a, b] = proxies[static_cast<std::size_t>(index)];
        cache.cleanProxyFromPairs(a, &dispatcher);
        fast.destroyProxy(a, &dispatcher);
        plain.getOverlappingPairCache()->cleanProxyFromPairs(b, &dispatcher);
        plain.destroyProxy(b, &dispatcher);
        a = b = nullptr;
    }
    static std::vector<std::pair<int, int>> Pairs(btOverlappingPairCache& pairs) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < pairs.getNumOverlappingPairs(); ++i) {
            const btBroadphasePair& pair = pairs.getOverlappingPairArray()[i];
            out.emplace_back(pair.m_pProxy0->getUid(), pair.m_pProxy1->getUid());
        }
        return out;
    }
    void ExpectSamePairs() {
        ASSERT_EQ(Pairs(cache), Pairs(*plain.getOverlappingPairCache()));
        for (auto& [a, b] : proxies)
            if (a)
                for (auto& [c, d] : proxies)
                    if (c && a != c)
                        ASSERT_EQ(cache.findPair(a, c) != nullptr,
                                  plain.getOverlappingPairCache()->findPair(b, d) != nullptr);
    }
};

TEST(PairCache, RemovingAProxyLeavesThePairsAsBulletsWalkDoes) {
    TwinBroadphases twins;
    // A floor under rows of boxes that overlap their neighbours, added out of order.
    const int floor = twins.Add({-10, -1, -10}, {10, 0.05f, 10});
    std::vector<int> boxes;
    for (int i = 0; i < 24; ++i) {
        const float x = -6.0f + 0.5f * static_cast<float>((i * 7) % 24);
        boxes.push_back(twins.Add({x, 0, -0.3f}, {x + 0.6f, 0.4f, 0.3f}));
    }
    // A box moved away from its neighbours: its pairs stay until the broadphase tidies them.
    twins.fast.setAabb(twins.proxies[static_cast<std::size_t>(boxes[5])].first, {30, 30, 30}, {31, 31, 31},
                       &twins.dispatcher);
    twins.plain.setAabb(twins.proxies[static_cast<std::size_t>(boxes[5])].second, {30, 30, 30}, {31, 31, 31},
                        &twins.dispatcher);
    ASSERT_GT(twins.cache.getNumOverlappingPairs(), 40);
    twins.ExpectSamePairs();
    // The moved box, boxes from the middle and the ends, the floor with most of the pairs, the rest.
    for (int index : {boxes[5], boxes[11], boxes[0], boxes[23], floor, boxes[12], boxes[1]}) {
        SCOPED_TRACE(index);
        twins.Remove(index);
        twins.ExpectSamePairs();
    }
    for (int index : boxes)
        if (twins.proxies[static_cast<std::size_t>(index)].first) {
            twins.Remove(index);
            twins.ExpectSamePairs();
        }
    EXPECT_EQ(twins.cache.getNumOverlappingPairs(), 0);
}

} // namespace

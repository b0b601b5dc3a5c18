// The physics queries against raw Bullet on the same scene, at N = 10, 100, 1,000 and 10,000
// colliders: boxes on a grid, half of them on a layer the queries skip, every fifth a trigger
// volume. Before each query one unrelated collider's transform moves (as objects move between
// queries in a frame). "allocs_per_query" counts heap allocations per query (the goal is 0).
//
// The raw side asks Bullet the same question on a collision world holding the same boxes, with
// the moved object's bounds updated: the line cast, the nearest solid box in the layer mask hit by
// the segment (Bullet's ray test, the mask and the trigger filter in its callback); the overlap,
// which boxes in the mask the sphere overlaps (Bullet's broadphase box query, then the same exact
// sphere-against-box test the engine makes: no contact points, no penetration depth).
//
// The line casts cross the scene: each iteration takes the next of four segments, one over each
// of four rows of the grid, that pass above the boxes and come down to their height about four
// fifths of the way across, so that the nearest hit lies far along the row.
#include "bench/AllocationCounter.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bl {
namespace {

// Bullet allocates through its own allocator (malloc), which the operator new counter does not
// see: count those too, on both sides.
long long bulletAllocations = 0;
void* CountedBulletAlloc(std::size_t size) {
    ++bulletAllocations;
    return std::malloc(size);
}
void BulletFree(void* memory) {
    std::free(memory);
}
const bool bulletCounterInstalled = [] {
    btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree);
    return true;
}();

long long Allocations() {
    return bench::AllocationCount() + bulletAllocations;
}

constexpr float Spacing = 0.5f;
constexpr float BoxSize = 0.2f;

/// One box of the scene: grid place, layer, trigger or not.
struct BoxSpec {
    Vector3 position;
    int layer = 0;
    bool trigger = false;
};

struct SceneSpec {
    std::vector<BoxSpec> boxes;
    int side = 1;
    /// The line casts: along four rows, from above the boxes at the near end down to their
    /// middle at the far end.
    static constexpr int LineCount = 4;
    std::array<Vector3, LineCount> lineStart{}, lineEnd{};
    /// The overlap sphere: over a few boxes near the grid's centre.
    Vector3 sphereCenter{0.0f};
    float sphereRadius = 0.6f;
    /// The moved collider sits below the grid, away from both queries.
    Vector3 moverA{0.0f, -20.0f, 0.0f}, moverB{0.0f, -20.0f, 1.0f};

    explicit SceneSpec(int count) {
        side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        for (int i = 0; i < count; ++i)
            boxes.push_back(
                {{static_cast<float>(i % side) * Spacing, 1.0f, static_cast<float>(i / side) * Spacing},
                 i % 2,
                 i % 5 == 4});
        const float lastColumn = static_cast<float>(side - 1) * Spacing;
        for (int k = 0; k < LineCount; ++k) {
            const int row = std::min(side - 1, (side * (2 * k + 1)) / (2 * LineCount));
            const float z = static_cast<float>(row) * Spacing;
            lineStart[k] = {-1.0f, 1.5f, z};
            lineEnd[k] = {lastColumn, 1.0f, z};
        }
        const float middle = static_cast<float>(side / 2) * Spacing;
        sphereCenter = {middle, 1.0f, middle};
    }
};

/// The scene as engine objects.
struct EngineScene {
    World world;
    Transform* mover = nullptr;

    explicit EngineScene(const SceneSpec& spec) {
        world.Scenes().CreateScene("Bench");
        for (const BoxSpec& box : spec.boxes) {
            GameObject& object = world.CreateObject("Box");
            object.SetLayer(box.layer);
            object.GetTransform().SetPosition(box.position);
            auto& collider = object.AddComponent<BoxCollider>();
            collider.size = Vector3(BoxSize);
            collider.isTrigger = box.trigger;
        }
        GameObject& moved = world.CreateObject("Mover");
        moved.GetTransform().SetPosition(spec.moverA);
        moved.AddComponent<BoxCollider>().size = Vector3(BoxSize);
        mover = &moved.GetTransform();
        world.StepFrames(2, 1.0f / 72.0f);
    }
};

/// The same scene in a bare Bullet collision world.
struct RawScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape box{btVector3(BoxSize, BoxSize, BoxSize) * 0.5f};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCollisionObject* mover = nullptr;

    explicit RawScene(const SceneSpec& spec) {
        box.setMargin(0.0f);
        for (const BoxSpec& spec : spec.boxes)
            Add(spec.position, spec.layer, spec.trigger);
        mover = Add(spec.moverA, 0, false);
        // As the engine's world has stepped, let the broadphase settle and balance its trees.
        world.performDiscreteCollisionDetection();
        world.performDiscreteCollisionDetection();
    }
    ~RawScene() {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
    btCollisionObject* Add(const Vector3& position, int layer, bool trigger) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&box);
        object->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), {position.x, position.y, position.z}));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // The layer travels as the broadphase group, as a mask test on it is what the engine does.
        world.addCollisionObject(object.get(), 1 << layer, -1);
        objects.push_back(std::move(object));
        return objects.back().get();
    }
    void Move(const Vector3& position) {
        mover->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), {position.x, position.y, position.z}));
        world.updateSingleAabb(mover);
    }
};

/// The nearest solid hit in the mask.
struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
    SolidRayCallback(const btVector3& from, const btVector3& to, int layerMask)
        : ClosestRayResultCallback(from, to), mask(layerMask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return (proxy->m_collisionFilterGroup & mask) != 0 && object->hasContactResponse();
    }
    int mask;
};

/// Every box in the mask that the sphere overlaps, into a fixed buffer: the broadphase's
/// candidates, each tested exactly (the sphere's centre against the box in the box's frame).
struct OverlapCallback : btBroadphaseAabbCallback {
    OverlapCallback(int layerMask, const btVector3& sphereCenter, btScalar sphereRadius)
        : mask(layerMask), center(sphereCenter), radius(sphereRadius) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if ((proxy->m_collisionFilterGroup & mask) == 0)
            return true;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* box = static_cast<const btBoxShape*>(object->getCollisionShape());
        const btVector3 local = object->getWorldTransform().invXform(center);
        const btVector3 half = box->getHalfExtentsWithMargin();
        btVector3 closest = local;
        closest.setMax(-half);
        closest.setMin(half);
        if ((closest - local).length2() <= radius * radius && count < static_cast<int>(found.size()))
            found[count++] = object;
        return true;
    }
    int mask;
    btVector3 center;
    btScalar radius;
    std::array<const btCollisionObject*, 64> found{};
    int count = 0;
};

void ReportAllocations(benchmark::State& state, long long before, const char* name = "allocs_per_query") {
    (void)bulletCounterInstalled;
    state.counters[name] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
}

void BM_LinecastEngine(benchmark::State& state) {
    const SceneSpec spec(static_cast<int>(state.range(0)));
    EngineScene scene(spec);
    RaycastHit hit;
    int hits = 0, flip = 0;
    // Warm-up: the query's own buffers reach their size here.
    for (int k = 0; k < SceneSpec::LineCount; ++k)
        Physics::Linecast(scene.world, spec.lineStart[k], spec.lineEnd[k], hit, 1u);
    const long long before = Allocations();
    for (auto _ : state) {
        const int k = ++flip % SceneSpec::LineCount;
        scene.mover->SetPosition((flip & 1) ? spec.moverB : spec.moverA);
        hits += Physics::Linecast(scene.world, spec.lineStart[k], spec.lineEnd[k], hit, 1u) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    ReportAllocations(state, before);
    state.counters["hits_per_query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    if (hits == 0)
        state.SkipWithError("the cast hits nothing");
}

void BM_LinecastRawBullet(benchmark::State& state) {
    const SceneSpec spec(static_cast<int>(state.range(0)));
    RawScene scene(spec);
    std::array<btVector3, SceneSpec::LineCount> from, to;
    for (int k = 0; k < SceneSpec::LineCount; ++k) {
        from[k] = {spec.lineStart[k].x, spec.lineStart[k].y, spec.lineStart[k].z};
        to[k] = {spec.lineEnd[k].x, spec.lineEnd[k].y, spec.lineEnd[k].z};
    }
    int hits = 0, flip = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        const int k = ++flip % SceneSpec::LineCount;
        scene.Move((flip & 1) ? spec.moverB : spec.moverA);
        SolidRayCallback callback(from[k], to[k], 1);
        scene.world.rayTest(from[k], to[k], callback);
        hits += callback.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(callback.m_hitPointWorld);
    }
    ReportAllocations(state, before);
    state.counters["hits_per_query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    if (hits == 0)
        state.SkipWithError("the cast hits nothing");
}

void BM_OverlapSphereEngine(benchmark::State& state) {
    const SceneSpec spec(static_cast<int>(state.range(0)));
    EngineScene scene(spec);
    std::array<Collider*, 64> results{};
    int found = 0, flip = 0;
    Physics::OverlapSphere(scene.world, spec.sphereCenter, spec.sphereRadius, results, 1u,
                           QueryTriggerInteraction::UseGlobal);
    const long long before = Allocations();
    for (auto _ : state) {
        scene.mover->SetPosition((++flip & 1) ? spec.moverB : spec.moverA);
        found += Physics::OverlapSphere(scene.world, spec.sphereCenter, spec.sphereRadius, results, 1u,
                                        QueryTriggerInteraction::UseGlobal);
        benchmark::DoNotOptimize(results);
    }
    ReportAllocations(state, before);
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_OverlapSphereRawBullet(benchmark::State& state) {
    const SceneSpec spec(static_cast<int>(state.range(0)));
    RawScene scene(spec);
    const btVector3 center(spec.sphereCenter.x, spec.sphereCenter.y, spec.sphereCenter.z);
    const btVector3 reach(spec.sphereRadius, spec.sphereRadius, spec.sphereRadius);
    int found = 0, flip = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        scene.Move((++flip & 1) ? spec.moverB : spec.moverA);
        OverlapCallback callback(1, center, spec.sphereRadius);
        scene.world.getBroadphase()->aabbTest(center - reach, center + reach, callback);
        found += callback.count;
        benchmark::DoNotOptimize(callback.found);
    }
    ReportAllocations(state, before);
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

/// A body of three boxes whose object moves each frame, asked for its centre of mass (as a stored
/// drawer item is, every frame).
void BM_CenterOfMass(benchmark::State& state) {
    World world;
    world.Scenes().CreateScene("Bench");
    GameObject& item = world.CreateObject("Item");
    item.AddComponent<Rigidbody>().SetKinematic(true);
    for (int i = 0; i < 3; ++i) {
        GameObject& part = world.CreateObject("Part");
        part.GetTransform().SetParent(&item.GetTransform(), false);
        part.GetTransform().SetLocalPosition({0.1f * static_cast<float>(i), 0.0f, 0.0f});
        part.AddComponent<BoxCollider>().SetSize(Vector3(0.1f));
    }
    world.StepFrames(2, 1.0f / 72.0f);
    Rigidbody& body = *item.GetComponent<Rigidbody>();
    int flip = 0;
    (void)body.CenterOfMass();
    const long long before = Allocations();
    for (auto _ : state) {
        item.GetTransform().SetPosition({0.0f, 0.0f, (++flip & 1) ? 0.1f : 0.0f});
        benchmark::DoNotOptimize(body.CenterOfMass());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_CenterOfMass);

/// One frame with one physics step of the query scene (statics only, one of them moved): the
/// per-step cost that grows with the number of colliders (the world's own object walks, Bullet's
/// walks over its objects, and the physics world's sweep for plain field writes and destruction).
void BM_FixedStepOfStaticScene(benchmark::State& state) {
    const SceneSpec spec(static_cast<int>(state.range(0)));
    EngineScene scene(spec);
    int flip = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        scene.mover->SetPosition((++flip & 1) ? spec.moverB : spec.moverA);
        scene.world.StepFrames(1, 1.0f / 72.0f);
    }
    ReportAllocations(state, before, "allocs_per_frame");
}
BENCHMARK(BM_FixedStepOfStaticScene)->Arg(1)->Arg(1000)->Arg(10000);

BENCHMARK(BM_LinecastEngine)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_LinecastRawBullet)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OverlapSphereEngine)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OverlapSphereRawBullet)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
} // namespace bl

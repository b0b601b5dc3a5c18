#pragma once
#include "engine/physics/BodyRecord.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BroadphaseFilter.h"
#include "engine/physics/ColliderRecord.h"
#include "engine/physics/ContactDispatcher.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/PairCache.h"
#include "engine/physics/TransformWatch.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace bl {
class PhysicsSystem;
class GameObject;
} // namespace bl

namespace bl::physics {

/// The private state of a PhysicsSystem: the Bullet world, the tables of registered colliders,
/// bodies and watched transforms (slots are reused), and the lists of what changed since the last
/// sync. Lookups that several parts share live here.
class PhysicsState {
public:
    explicit PhysicsState(PhysicsSystem& owner);
    ~PhysicsState();

    PhysicsSystem& owner;
    btDefaultCollisionConfiguration configuration;
    ContactDispatcher dispatcher{&configuration};
    PairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    BroadphaseFilter filter;
    /// Metres per second squared.
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    /// Counts changes to what names a contact (collider slots, body parts, trigger flags, which
    /// bodies are dynamic): after one, the reports read every contact afresh.
    std::uint64_t structureVersion = 0;

    std::vector<ColliderRecord> colliders;
    std::vector<int> freeColliders;
    int colliderCount = 0;
    std::vector<BodyRecord> bodies;
    std::vector<int> freeBodies;
    int bodyCount = 0;
    std::vector<TransformWatch> watches;
    std::vector<int> freeWatches;

    /// Watches told of a move since the last sync.
    std::vector<int> movedWatches;
    /// Colliders whose shape or trigger flag was set through their setters since the last sync.
    std::vector<int> changedColliders;
    /// Colliders registered since the last step: each sync compares their fields, since code
    /// often writes a new collider's fields right after adding it.
    std::vector<int> freshColliders;
    /// The leaf count of the broadphase's tree of moving boxes at which it is next rebuilt.
    int rebalanceAtLeaves = 2048;
    /// Colliders waiting for their body (see BodyAssembly::AwaitBody); stale entries are skipped.
    std::vector<int> awaitingColliders;
    /// Bodies whose shape needs rebuilding.
    std::vector<int> dirtyBodies;
    /// Shapes replaced during a sync, kept until the compounds that used them are rebuilt.
    std::vector<std::unique_ptr<BulletShape>> retired;
    /// The stack of the overlap query's tree walk, kept so that a query allocates nothing.
    btNodeStack nodeStack;
    /// A tree node the ray query has yet to visit, with the distance at which the ray enters it.
    struct RayNode {
        const btDbvtNode* node = nullptr;
        float entry = 0.0f;
    };
    /// The stack of the ray query's tree walk, kept for the same reason.
    std::vector<RayNode> rayStack;
    /// A collider that a fan of rays may meet, with its broadphase box.
    struct FanCandidate {
        int slot = 0;
        btDbvtVolume box;
    };
    /// The candidates of the fan query, kept for the same reason.
    std::vector<FanCandidate> fanCandidates;

private:
    std::vector<int> steppedBodies_;
    std::uint64_t steppedBodiesVersion_ = ~std::uint64_t{0};
    std::uint64_t steppedParkVersion_ = ~std::uint64_t{0};

public:

    /// What the once-a-step comparison of the fields last saw of each body and collider (same
    /// slots as the records; an empty entry sends it to the record): a component whose fields
    /// are as they were then is passed by without reading its record, a few lines of a large one.
    struct BodySeen {
        const Rigidbody* body = nullptr;
        float mass = 0.0f;
        bool kinematic = false;
        bool gravity = false;
        CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    };
    struct ColliderSeen {
        /// A box collider (the only kind compared here; the others always go to the record).
        const BoxCollider* box = nullptr;
        std::uint32_t version = 0;
        bool trigger = false;
        Vector3 center{0.0f};
        Vector3 size{0.0f};
    };
    std::vector<BodySeen> bodiesSeen;
    std::vector<ColliderSeen> collidersSeen;
    /// Empties the entries of a slot that changes hands.
    void ForgetBodySeen(int slot) {
        if (slot < static_cast<int>(bodiesSeen.size()))
            bodiesSeen[static_cast<std::size_t>(slot)] = BodySeen{};
    }
    void ForgetColliderSeen(int slot) {
        if (slot < static_cast<int>(collidersSeen.size()))
            collidersSeen[static_cast<std::size_t>(slot)] = ColliderSeen{};
    }

    /// Slots of the registered bodies, ascending, less those the world has parked (see
    /// DynamicsWorld): the per-step walks over the bodies need only these.
    const std::vector<int>& SteppedBodies();
    /// Counts registrations and removals of bodies.
    std::uint64_t bodiesVersion = 0;

    /// Puts a static volume's object into the broadphase only (see the definition).
    void AddStatic(btCollisionObject& object, int group);
    /// Takes an object out of the Bullet world, static or not.
    void RemoveObject(btCollisionObject& object);
    /// Whether a collider is registered here, in that slot.
    bool Registered(const Collider* collider, int slot) const;
    /// The rigid body a registered collider belongs to (nullptr: static).
    Rigidbody* RigidbodyOf(int colliderSlot) const;
    /// The object of that body, or nullptr.
    GameObject* BodyObjectOf(int colliderSlot) const;
    /// Belongs to a dynamic (not kinematic) body.
    bool IsDynamic(int colliderSlot) const;
    /// Linear velocity of the collider's body (zero when static), metres per second.
    Vector3 VelocityOf(int colliderSlot) const;
    /// The same as the step's contacts saw it: a dynamic body's velocity before the step.
    Vector3 ContactVelocityOf(int colliderSlot) const;

    /// Calls `leaf(node)` for each broadphase leaf whose box meets `volume`, both trees in turn,
    /// each node's first child first, until `leaf` returns false (then false). The broadphase's
    /// own box query makes a fresh stack each time; this walk reuses `nodeStack`.
    template <class Leaf>
    bool ForEachBroadphaseLeaf(const btDbvtVolume& volume, Leaf&& leaf) {
        btNodeStack& stack = nodeStack;
        for (const btDbvt& tree : broadphase.m_sets) {
            if (!tree.m_root)
                continue;
            stack.resize(0);
            stack.push_back(tree.m_root);
            while (stack.size() > 0) {
                const btDbvtNode* node = stack[stack.size() - 1];
                stack.pop_back();
                if (!Intersect(node->volume, volume))
                    continue;
                if (node->isinternal()) {
                    stack.push_back(node->childs[1]);
                    stack.push_back(node->childs[0]);
                } else if (!leaf(node)) {
                    return false;
                }
            }
        }
        return true;
    }
};

} // namespace bl::physics

#pragma once
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsState.h"

#include <cstdint>
#include <vector>

namespace bl::physics {

/// Turns the contacts of a physics step into trigger and collision reports: it keeps the pairs
/// touching after the last step, compares them with this step's to find what began, went on and
/// ended, and delivers each report to both sides (the collider's object and, when different, the
/// object of its body). Reports are delivered after they are all collected, so hooks may destroy,
/// disable or move anything; a pair that a hook ended, and an object that a hook destroyed,
/// hear nothing more of that step. Reports go out in the order of the pairs' keys.
///
/// A step reads only the manifolds Bullet may have changed (processed, made or released: see
/// ContactDispatcher) and keeps, for each pair key, how many counted contact points name it; a
/// pair begins or ends where that count leaves or reaches zero. After a change to what names a
/// contact (PhysicsState::structureVersion) it reads every manifold afresh. A step in which
/// everything rests thus costs the trigger pairs that go on touching, not every contact.
class ContactReporter {
public:
    explicit ContactReporter(PhysicsState& state);

    /// Reads the step's contacts from the manifolds that changed (from all of them after a change
    /// of structure).
    void CollectContacts();
    /// Compares this step's touching pairs with the last step's.
    void BuildReports();
    void Deliver();
    /// Ends at once every pair of a collider that stops taking part; `detach` then takes it out of
    /// the world. The other side hears the exits always, the collider's own side when `selfHears`.
    template <class Detach> void EndPairsOf(int colliderSlot, bool selfHears, Detach&& detach);

private:
    /// Two colliders touching, by slot (a < b), with their contacts in `contacts_`.
    struct TouchingPair {
        std::uint64_t key = 0;
        int a = -1, b = -1;
        bool trigger = false;
        Ref<Collider> refA, refB;
        int contactBegin = 0, contactCount = 0;
    };
    /// One contact point of a manifold, named by collider slots.
    struct ManifoldContact {
        std::uint64_t key = 0;
        /// Position in the manifold walk, so that sorting keeps Bullet's order within a pair.
        int order = 0;
        int a = -1, b = -1;
        bool trigger = false;
        Vector3 point{0.0f};
        /// Points from b towards a.
        Vector3 normal{0.0f};
        float separation = 0.0f;
    };
    enum class Phase { Enter, Stay, Exit };
    struct PairReport {
        Phase phase = Phase::Enter;
        TouchingPair pair;
    };

    /// How many counted contact points name a pair key.
    struct KeyCount {
        std::uint64_t key = 0;
        int count = 0;
    };

    static std::uint64_t PairKey(int lo, int hi, bool trigger);
    int ColliderOfContact(const btCollisionObject* object, int part) const;
    /// Reads one contact point; false when it does not count (not touching, not named, or
    /// between two colliders that cannot push each other).
    bool ReadPoint(const btPersistentManifold& manifold, int index, ManifoldContact& out) const;
    /// Every manifold, as the step after a change of structure needs.
    void CollectAll();
    /// Only the manifolds the dispatcher marked, with their keys' counts brought up to date.
    void CollectTouched();
    void BuildAllReports();
    void BuildChangedReports();
    void AddCount(std::uint64_t key, int delta);
    int CountOf(std::uint64_t key) const;
    TouchingPair MakePair(const ManifoldContact& first, int contactBegin, int contactCount) const;
    void CountTriggerPairs();
    /// Describes `other` to the side that hears of it; the contacts are left empty.
    static void Describe(Collision& out, Collider& other, Rigidbody* otherBody,
                         const Vector3& relativeVelocity);
    /// Delivers one side of a report: to the collider's object, then to its body's object when
    /// that is another one.
    static void Dispatch(Phase phase, bool trigger, Collider& self, GameObject* bodyObject, Collider& other,
                         const Collision* collision);
    std::vector<TouchingPair> TakePairsOf(int colliderSlot);

    PhysicsState& state_;
    /// Sorted by key.
    std::vector<TouchingPair> pairs_;
    std::vector<TouchingPair> nextPairs_;
    std::vector<ManifoldContact> contacts_;
    std::vector<PairReport> reports_;
    /// Sorted by key; keys with a count of zero are dropped.
    std::vector<KeyCount> counts_;
    /// Keys whose count changed this step (with repeats).
    std::vector<std::uint64_t> changedKeys_;
    /// The structure version the counts were built at; another one means reading everything.
    std::uint64_t seenStructure_ = ~std::uint64_t(0);
    bool readAll_ = true;
    /// Trigger pairs among pairs_.
    int triggerPairs_ = 0;
    /// Reused by every collision report, so that delivering allocates nothing.
    Collision collision_;
};

template <class Detach> void ContactReporter::EndPairsOf(int colliderSlot, bool selfHears, Detach&& detach) {
    Collider& self = *state_.colliders[colliderSlot].collider;
    Ref<GameObject> selfBodyObject(state_.BodyObjectOf(colliderSlot));
    Ref<Rigidbody> selfBody(state_.RigidbodyOf(colliderSlot));
    const Vector3 selfVelocity = state_.VelocityOf(colliderSlot);
    const std::vector<TouchingPair> ended = TakePairsOf(colliderSlot);
    detach();
    for (const TouchingPair& pair : ended) {
        Collider* other = (pair.a == colliderSlot ? pair.refB : pair.refA).Get();
        if (!other || other->RegisteredWorld() != &state_.owner)
            continue;
        Collision record;
        if (!pair.trigger)
            Describe(record, self, selfBody.Get(), state_.VelocityOf(other->physicsSlot_) - selfVelocity);
        Dispatch(Phase::Exit, pair.trigger, *other, state_.BodyObjectOf(other->physicsSlot_), self, &record);
        if (selfHears && other->RegisteredWorld() == &state_.owner) {
            if (!pair.trigger)
                Describe(record, *other, state_.RigidbodyOf(other->physicsSlot_),
                         selfVelocity - state_.VelocityOf(other->physicsSlot_));
            Dispatch(Phase::Exit, pair.trigger, self, selfBodyObject.Get(), *other, &record);
        }
    }
}

} // namespace bl::physics

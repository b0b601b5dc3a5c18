#include "engine/physics/DynamicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <cstring>
#include <new>
#include <vector>

namespace bl::physics {

namespace {

/// How many steps pass between two looks for bodies to park while a sleeping body is held back.
constexpr int ParkingRetrySteps = 72;

/// Exchanges two of Bullet's arrays in place: they own their buffers through a pointer, a size,
/// a capacity and a flag, which Bullet offers no way to hand over.
template <class T> void SwapArrays(btAlignedObjectArray<T>& a, btAlignedObjectArray<T>& b) {
    alignas(btAlignedObjectArray<T>) unsigned char held[sizeof(btAlignedObjectArray<T>)];
    std::memcpy(held, static_cast<void*>(&a), sizeof(a));
    std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof(a));
    std::memcpy(static_cast<void*>(&b), held, sizeof(a));
}

} // namespace

class DynamicsWorld::IslandManager final : public btSimulationIslandManager {
public:
    // Bullet's own, except that a pair with a parked side (island tag -1) unites nothing: such a
    // pair joins only parked or static things, whose islands sleep and stay asleep.
    void updateActivationState(btCollisionWorld* world, btDispatcher*) override {
        btCollisionObjectArray& objects = world->getCollisionObjectArray();
        int index = 0;
        for (int i = 0; i < objects.size(); ++i) {
            btCollisionObject* object = objects[i];
            if (!object->isStaticOrKinematicObject())
                object->setIslandTag(index++);
            object->setCompanionId(-1);
            object->setHitFraction(btScalar(1.));
        }
        initUnionFind(index);
        btOverlappingPairCache* pairs = world->getPairCache();
        const int count = pairs->getNumOverlappingPairs();
        btBroadphasePair* pair = count ? pairs->getOverlappingPairArrayPtr() : nullptr;
        for (int i = 0; i < count; ++i) {
            if (RestingPair(pair[i]))
                continue;
            auto* a = static_cast<btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
            if (a && a->mergesSimulationIslands() && b && b->mergesSimulationIslands() &&
                a->getIslandTag() >= 0 && b->getIslandTag() >= 0)
                getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
        }
    }
};

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    // The base made its own island manager; this one replaces it (the base still frees it).
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* memory = btAlignedAlloc(sizeof(IslandManager), 16);
    m_islandManager = new (memory) IslandManager();
    contacts_ = dynamic_cast<ContactDispatcher*>(dispatcher);
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive())
            continue;
        // Integration of velocities happens in the solver; this only predicts where it goes.
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Every kinematic body is a non-static rigid body: the walk over all collision objects that
    // Bullet makes here finds nothing more. The bodies' order does not matter: each saves its own.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

// ---- the world's arrays ----

void DynamicsWorld::addRigidBody(btRigidBody* body) {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body);
    if (m_nonStaticRigidBodies.size() > before) {
        body->setUserIndex3(before);
        parked_.push_back(0);
    }
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    if (m_nonStaticRigidBodies.size() > before) {
        body->setUserIndex3(before);
        parked_.push_back(0);
    }
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    if (!returning_.empty())
        std::erase(returning_, body);
    const int index = MovingIndexOf(*body);
    if (index < 0) {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        return;
    }
    if (parked_[index]) {
        parked_[index] = 0;
        --parkedCount_;
        ++parkVersion_;
    }
    // Bullet's removal: the last moving body takes the freed place.
    const int last = m_nonStaticRigidBodies.size() - 1;
    m_nonStaticRigidBodies.swap(index, last);
    std::swap(parked_[index], parked_[last]);
    m_nonStaticRigidBodies.pop_back();
    parked_.pop_back();
    if (index < last)
        m_nonStaticRigidBodies[index]->setUserIndex3(index);
    body->setUserIndex3(-1);
    btCollisionWorld::removeCollisionObject(body);
    stepArraysStale_ = true;
}

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    stepArraysStale_ = true;
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    // The base hands rigid bodies to removeRigidBody.
    btDiscreteDynamicsWorld::removeCollisionObject(object);
    stepArraysStale_ = true;
}

int DynamicsWorld::MovingIndexOf(const btCollisionObject& object) const {
    if (!btRigidBody::upcast(&object))
        return -1;
    const int index = object.getUserIndex3();
    const btAlignedObjectArray<btRigidBody*>& bodies = inStep_ ? stepBodies_ : m_nonStaticRigidBodies;
    return index >= 0 && index < bodies.size() && bodies[index] == &object ? index : -1;
}

bool DynamicsWorld::IsParked(const btCollisionObject& object) const {
    const int index = MovingIndexOf(object);
    return index >= 0 && parked_[index];
}

void DynamicsWorld::MarkParked(int movingIndex, bool parked) {
    parked_[movingIndex] = parked ? 1 : 0;
    parkedCount_ += parked ? 1 : -1;
    ++parkVersion_;
    stepArraysStale_ = true;
}

// ---- parking ----

void DynamicsWorld::Wake(btRigidBody& body) {
    Unpark(body);
    body.activate(true);
}

void DynamicsWorld::Unpark(btRigidBody& body) {
    if (parkedCount_ == 0 || !IsParked(body))
        return;
    returning_.push_back(&body);
    ReturnUnparked();
}

void DynamicsWorld::PairMade(const btCollisionObject& a, const btCollisionObject& b) {
    if (parkedCount_ == 0)
        return;
    // Static volumes live in the broadphase only; anything else in the world is stepped.
    const bool aParked = IsParked(a), bParked = IsParked(b);
    if (aParked && !bParked && b.getWorldArrayIndex() >= 0)
        returning_.push_back(btRigidBody::upcast(const_cast<btCollisionObject*>(&a)));
    if (bParked && !aParked && a.getWorldArrayIndex() >= 0)
        returning_.push_back(btRigidBody::upcast(const_cast<btCollisionObject*>(&b)));
}

void DynamicsWorld::ReturnUnparked() {
    if (returning_.empty())
        return;
    for (btRigidBody* body : returning_) {
        const int index = MovingIndexOf(*body);
        if (index >= 0 && parked_[index])
            MarkParked(index, false);
    }
    returning_.clear();
    // A body put back takes the parked bodies it is paired with along (their islands were one),
    // and those theirs, until none is left paired with one put back.
    btOverlappingPairCache* pairs = getPairCache();
    for (bool more = parkedCount_ > 0; more;) {
        more = false;
        const int count = pairs->getNumOverlappingPairs();
        btBroadphasePair* pair = count ? pairs->getOverlappingPairArrayPtr() : nullptr;
        for (int i = 0; i < count && parkedCount_ > 0; ++i) {
            const auto* a = static_cast<const btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
            const int ia = MovingIndexOf(*a), ib = MovingIndexOf(*b);
            const bool aParked = ia >= 0 && parked_[ia], bParked = ib >= 0 && parked_[ib];
            if (aParked == bParked)
                continue;
            const btCollisionObject& other = aParked ? *b : *a;
            if (other.getWorldArrayIndex() < 0)
                continue;
            MarkParked(aParked ? ia : ib, false);
            more = true;
        }
    }
    MarkRestingPairs();
    if (inStep_) {
        RebuildStepArrays(stepObjects_, stepBodies_, m_collisionObjects, m_nonStaticRigidBodies);
        stepArraysStale_ = true;
    }
}

void DynamicsWorld::SetParkingEnabled(bool enabled) {
    parkingEnabled_ = enabled;
    parkingWanted_ = enabled;
    if (enabled || parkedCount_ == 0)
        return;
    const btAlignedObjectArray<btRigidBody*>& bodies = inStep_ ? stepBodies_ : m_nonStaticRigidBodies;
    for (int i = 0; i < bodies.size(); ++i)
        if (parked_[i])
            returning_.push_back(bodies[i]);
    ReturnUnparked();
}

void DynamicsWorld::ParkSleepers() {
    if (parkingRetry_ > 0 && --parkingRetry_ == 0)
        parkingWanted_ = true;
    if (!parkingWanted_ || !parkingEnabled_)
        return;
    parkingWanted_ = false;
    const int bodies = m_nonStaticRigidBodies.size();
    candidate_.assign(static_cast<std::size_t>(bodies), 0);
    int candidates = 0;
    for (int i = 0; i < bodies; ++i) {
        const btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!parked_[i] && !body->isStaticOrKinematicObject() &&
            body->getActivationState() == ISLAND_SLEEPING && body->getBroadphaseHandle()) {
            candidate_[i] = 1;
            ++candidates;
        }
    }
    if (candidates == 0)
        return;
    // A candidate paired with anything stepped that is not a candidate stays; so do the
    // candidates paired with one that stays.
    candidatePairs_.clear();
    btOverlappingPairCache* pairs = getPairCache();
    const int count = pairs->getNumOverlappingPairs();
    btBroadphasePair* pair = count ? pairs->getOverlappingPairArrayPtr() : nullptr;
    for (int i = 0; i < count; ++i) {
        const auto* a = static_cast<const btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
        const int ia = MovingIndexOf(*a), ib = MovingIndexOf(*b);
        const bool aCandidate = ia >= 0 && candidate_[ia], bCandidate = ib >= 0 && candidate_[ib];
        if (aCandidate && bCandidate) {
            candidatePairs_.emplace_back(ia, ib);
            continue;
        }
        // Static volumes (broadphase only) and parked bodies hold nothing back.
        if (aCandidate && b->getWorldArrayIndex() >= 0 && !(ib >= 0 && parked_[ib]))
            candidate_[ia] = 2;
        if (bCandidate && a->getWorldArrayIndex() >= 0 && !(ia >= 0 && parked_[ia]))
            candidate_[ib] = 2;
    }
    for (bool more = true; more;) {
        more = false;
        for (const auto& [a, b] : candidatePairs_)
            if ((candidate_[a] == 2) != (candidate_[b] == 2)) {
                candidate_[a] = candidate_[b] = 2;
                more = true;
            }
    }
    bool heldBack = false;
    for (int i = 0; i < bodies; ++i) {
        if (candidate_[i] == 2)
            heldBack = true;
        if (candidate_[i] != 1)
            continue;
        MarkParked(i, true);
        // Outside the walks, its island tag is stale: -1 keeps it out of the pairs' unions.
        m_nonStaticRigidBodies[i]->setIslandTag(-1);
    }
    if (heldBack && parkingRetry_ == 0)
        parkingRetry_ = ParkingRetrySteps;
    MarkRestingPairs();
}

void DynamicsWorld::MarkRestingPairs() {
    btOverlappingPairCache* pairs = getPairCache();
    const int count = pairs->getNumOverlappingPairs();
    btBroadphasePair* pair = count ? pairs->getOverlappingPairArrayPtr() : nullptr;
    for (int i = 0; i < count; ++i) {
        const auto* a = static_cast<const btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
        pair[i].m_internalTmpValue = parkedCount_ > 0 && Resting(*a) && Resting(*b) ? RestingMark : 0;
    }
}

void DynamicsWorld::RebuildStepArrays(const btCollisionObjectArray& objects,
                                      const btAlignedObjectArray<btRigidBody*>& bodies,
                                      btCollisionObjectArray& outObjects,
                                      btAlignedObjectArray<btRigidBody*>& outBodies) const {
    outObjects.resize(0);
    outBodies.resize(0);
    for (int i = 0; i < bodies.size(); ++i)
        if (!parked_[i])
            outBodies.push_back(bodies[i]);
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        const int index = btRigidBody::upcast(object) ? object->getUserIndex3() : -1;
        if (index < 0 || index >= bodies.size() || bodies[index] != object || !parked_[index])
            outObjects.push_back(object);
    }
}

void DynamicsWorld::SwapStepArrays() {
    SwapArrays(m_collisionObjects, stepObjects_);
    SwapArrays(m_nonStaticRigidBodies, stepBodies_);
}

int DynamicsWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
    ReturnUnparked();
    ParkSleepers();
    if (parkedCount_ == 0)
        return btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
    if (stepArraysStale_) {
        RebuildStepArrays(m_collisionObjects, m_nonStaticRigidBodies, stepObjects_, stepBodies_);
        stepArraysStale_ = false;
    }
    SwapStepArrays();
    inStep_ = true;
    const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
    inStep_ = false;
    SwapStepArrays();
    return steps;
}

void DynamicsWorld::calculateSimulationIslands() {
    if (parkedCount_ > 0) {
        // Bullet unites the bodies of a swept body's predictive contacts too.
        for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
            const btPersistentManifold* manifold = m_predictiveManifolds[i];
            for (const btCollisionObject* object : {manifold->getBody0(), manifold->getBody1()})
                if (object && IsParked(*object))
                    returning_.push_back(btRigidBody::upcast(const_cast<btCollisionObject*>(object)));
        }
        ReturnUnparked();
    }
    btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // The islands are built here, from the manifolds; those between resting sides are passed by.
    if (contacts_)
        contacts_->BeginIslandView(*this);
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    if (contacts_)
        contacts_->EndIslandView();
}

} // namespace bl::physics

#pragma once
#include "engine/physics/ContactDispatcher.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace bl::physics {

/// Bullet's discrete dynamics world with its per-step walks narrowed to what they act on, so that
/// static volumes and sleeping bodies cost a step nothing there: a sleeping body's motion is not
/// predicted (its velocity is zero and nothing reads its prediction until it wakes, when the
/// next step predicts it again), and kinematic bodies are found among the moving bodies instead
/// of among every collision object.
///
/// A body asleep among only sleeping or static things is parked: it keeps its broadphase proxy,
/// its pairs and their contact manifolds, but the step's walks over the world's objects and
/// moving bodies (gravity, prediction, bounds, islands, integration, deactivation) leave it out.
/// Bullet would only find it asleep there and leave it so. It is put back before anything could
/// have woken it: a pair with something not parked and not static (found when the broadphase
/// makes it, in or between steps, and before the step's islands are built), or a wake through
/// Wake. Parked or not, the world's arrays keep the order Bullet gives them, and the walks see
/// the bodies not parked in that order, so the islands, the solver's order and the results are
/// those of the world without parking.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* configuration);

    /// Bullet's step, after returning and parking bodies, over the bodies not parked.
    int stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) override;
    /// As Bullet's, remembering the body's place among the moving bodies.
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    /// As Bullet's, without its linear search of the moving bodies (the body's place is kept).
    void removeRigidBody(btRigidBody* body) override;
    /// As Bullet's; the step's arrays are refilled before the next step.
    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;

    /// Wakes a body (Bullet's forced activation), putting it back first when parked.
    void Wake(btRigidBody& body);
    /// Puts a parked body back in the step's walks (it stays asleep); nothing when not parked.
    void Unpark(btRigidBody& body);
    bool IsParked(const btCollisionObject& object) const;
    /// Parked, or a static volume (in the broadphase only): it rests until something wakes it.
    bool Resting(const btCollisionObject& object) const {
        return object.getWorldArrayIndex() < 0 || IsParked(object);
    }
    /// Whether a broadphase pair is between two resting sides (marked when parking; the mark
    /// goes when a side returns). Bullet leaves the pair's own spare value alone.
    static bool RestingPair(const btBroadphasePair& pair) { return pair.m_internalTmpValue == RestingMark; }
    /// Whether bodies may be parked (default true). Off, the parked ones return at once and every
    /// step walks every body, with the same results.
    void SetParkingEnabled(bool enabled);
    /// Asks for a look, before the next step, for sleeping bodies to park (a body fell asleep).
    void WantParking() { parkingWanted_ = true; }
    /// Counts changes to the parked set (a parking or a return).
    std::uint64_t ParkVersion() const { return parkVersion_; }
    int ParkedCount() const { return parkedCount_; }

    /// The broadphase is making a pair of these two (see BroadphaseFilter): a parked side paired
    /// with something that Bullet steps is put back before the step's islands are built.
    void PairMade(const btCollisionObject& a, const btCollisionObject& b);

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;

private:
    static constexpr int RestingMark = 0x5245; // anything but Bullet's 0
    /// Marks the pairs between two resting sides, and unmarks the others.
    void MarkRestingPairs();

    /// Bullet's island manager, whose pairs walk skips parked bodies (their island tags are -1).
    class IslandManager;

    /// A body in the world's moving bodies, by its place there.
    int MovingIndexOf(const btCollisionObject& object) const;
    void MarkParked(int movingIndex, bool parked);
    /// Parks the sleeping bodies whose pairs reach only static, parked or other such bodies.
    void ParkSleepers();
    /// Puts back what was asked for, and every parked body paired with one put back.
    void ReturnUnparked();
    /// Refills the walks' arrays (Bullet's, less the parked bodies, in Bullet's order).
    void RebuildStepArrays(const btCollisionObjectArray& objects,
                           const btAlignedObjectArray<btRigidBody*>& bodies,
                           btCollisionObjectArray& outObjects,
                           btAlignedObjectArray<btRigidBody*>& outBodies) const;
    /// Exchanges the world's arrays with the step's (the whole arrays outside a step).
    void SwapStepArrays();

    /// Beside each moving body of the world (same place): whether it is parked.
    std::vector<std::uint8_t> parked_;
    int parkedCount_ = 0;
    std::uint64_t parkVersion_ = 0;
    bool parkingWanted_ = false;
    bool parkingEnabled_ = true;
    /// Steps until the next look for bodies to park while some sleeping body could not be.
    int parkingRetry_ = 0;
    /// Parked bodies asked to return.
    std::vector<btRigidBody*> returning_;
    /// The other arrays: during a step the whole arrays, otherwise those of the step's walks.
    btCollisionObjectArray stepObjects_;
    btAlignedObjectArray<btRigidBody*> stepBodies_;
    bool stepArraysStale_ = true;
    bool inStep_ = false;
    /// Scratch of the parking look: per moving body, 0 not a candidate, 1 a candidate, 2 blocked;
    /// and the candidate pairs found.
    std::vector<std::uint8_t> candidate_;
    std::vector<std::pair<int, int>> candidatePairs_;
    ContactDispatcher* contacts_ = nullptr;
};

} // namespace bl::physics

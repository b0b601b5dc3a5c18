#pragma once
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace bl::physics {

class DynamicsWorld;

/// Broadphase groups. A pair is tested when at least one side belongs to a body; solid pairs also
/// need a dynamic side, since nothing else responds to contact.
constexpr int StaticGroup = 1;
constexpr int DynamicGroup = 2;
constexpr int KinematicGroup = 4;
constexpr int TriggerGroup = 8;
/// A body without solid colliders: simulated, but it touches nothing.
constexpr int NoContactGroup = 16;

/// Decides which broadphase pairs reach the narrowphase, by the groups above; the parts of one
/// body (same user index 2) never meet.
class BroadphaseFilter : public btOverlapFilterCallback {
public:
    /// Told of every pair made, so that a parked body paired with a stepped one is put back.
    DynamicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

} // namespace bl::physics

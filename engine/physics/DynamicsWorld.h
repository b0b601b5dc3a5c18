#pragma once
#include <btBulletDynamicsCommon.h>

namespace bl::physics {

/// Bullet's discrete dynamics world with two per-step walks narrowed to what they act on, so that
/// static volumes and sleeping bodies cost a step nothing there: a sleeping body's motion is not
/// predicted (its velocity is zero and nothing reads its prediction until it wakes, when the
/// next step predicts it again), and kinematic bodies are found among the moving bodies instead
/// of among every collision object. Everything else is Bullet's own.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;
};

} // namespace bl::physics

#include "engine/physics/DynamicsWorld.h"

namespace bl::physics {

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

} // namespace bl::physics

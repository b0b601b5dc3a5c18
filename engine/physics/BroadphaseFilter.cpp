/*
 * Accepts or refuses each broadphase pair by the two proxies' group bits and body slots, and
 * reports the accepted ones to the dynamics world.
 */
#include "engine/physics/BroadphaseFilter.h"

#include "engine/physics/DynamicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace bl::physics {

bool BroadphaseFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const int g0 = proxy0->m_collisionFilterGroup, g1 = proxy1->m_collisionFilterGroup;
    if ((g0 | g1) & NoContactGroup)
        return false;
    const bool body0 = g0 & (DynamicGroup | KinematicGroup), body1 = g1 & (DynamicGroup | KinematicGroup);
    if (!body0 && !body1)
        return false;
    const auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // A negative index names no body, so two such objects are not taken for parts of one.
    if (o0->getUserIndex2() >= 0 && o0->getUserIndex2() == o1->getUserIndex2())
        return false;
    if (!((g0 | g1) & TriggerGroup) && !((g0 | g1) & DynamicGroup))
        return false;
    // Told last, so refused pairs are never reported.
    if (world)
        world->PairMade(*o0, *o1);
    return true;
}

} // namespace bl::physics

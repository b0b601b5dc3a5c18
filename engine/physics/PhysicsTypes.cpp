#include "engine/physics/PhysicsTypes.h"

namespace bl {

void RegisterPhysicsTypes() {}

} // namespace bl

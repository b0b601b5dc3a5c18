#pragma once

namespace bl {

/// Registers the component types of engine/physics with the type registry.
void RegisterPhysicsTypes();

} // namespace bl

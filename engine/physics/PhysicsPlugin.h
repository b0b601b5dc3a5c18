#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The physics folder's plugin: registers component types of engine/physics with the type registry.
const Plugin& PhysicsPlugin();

} // namespace bl

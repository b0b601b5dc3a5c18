#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The animation folder's plugin: registers component types of engine/animation with the type registry.
const Plugin& AnimationPlugin();

} // namespace bl
